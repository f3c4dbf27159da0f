// A node's lower flag text changes on every publish of a live display (a level, a step), and its
// flag then redraws only the lower line when it keeps its size. Whatever changes, and however many
// flags change before one paint, the window shows what a full paint of the same circuit, built from
// scratch, shows, byte for byte. The flags stand over links and other nodes, so the areas the texts
// leave stale cut through drawings that go on outside them. No display: the windows have no native
// window and paint into their off-screen image.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "gui/components/KelLookAndFeel.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "support/BufferPictures.h"
#include "support/CircuitWindow.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/x11/X11BufferedDraw.h"

namespace {

using namespace kel::gui::components;
namespace tc = vardun::tavik::components;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

constexpr const char* kName = "PeakTracker Output";

/// A grid of flagged nodes in a window of its own (a 400 x 300 viewport), each node linked to the
/// one right of it and to the one below, each showing `texts[i]` (the last text for the rest) under
/// the same long upper text.
class Board {
public:
    static constexpr int kColumns = 10;
    static constexpr int kRows = 8;

    explicit Board(const std::vector<std::string>& texts)
    {
        corvane::test::startForCircuitViews();
        m_lookAndFeel = ui::KelLookAndFeel::create();
        view = KelCircuidView::create();
        for (int i = 0; i < kColumns * kRows; ++i) {
            auto node = KelConcreteProcessor<processorTypes::DCTester>::create();
            node->setLocation(Point2D(12.5 + (i % kColumns) * 38.3, 45.25 + (i / kColumns) * 31.7));
            node->setUpperFlagText(kName);
            node->setLowerFlagText(textOf(texts, i));
            view->addAtZOrder(node, 4.0f, true);
            nodes.push_back(node);
        }
        for (int i = 0; i < kColumns * kRows; ++i) {
            if (i % kColumns + 1 < kColumns)
                link(nodes[std::size_t(i)], nodes[std::size_t(i + 1)]);
            if (i + kColumns < kColumns * kRows)
                link(nodes[std::size_t(i)], nodes[std::size_t(i + kColumns)]);
        }
        for (const auto& node : nodes)
            KelFlag::attach(*view, node);
        view->getContentPanel()->installUI(m_lookAndFeel);

        window = corvane::test::windowAround(view, m_lookAndFeel);
        buffer.attachRoot(window->getRootPane());
        buffer.update();
        buffer.update();  // the flags place themselves at their first drawing
    }

    static std::string textOf(const std::vector<std::string>& texts, int i)
    {
        return texts.empty() ? std::string() : texts[std::min(std::size_t(i), texts.size() - 1)];
    }

    std::vector<std::uint32_t> pixels() { return corvane::test::bufferPixels(buffer); }
    void save(const std::string& name) { corvane::test::saveBuffer(buffer, CORVANE_SCREENSHOT_DIR, name); }

    KelCircuidView::Ptr view;
    tc::Window::Ptr window;
    tc::X11BufferedDraw buffer;
    std::vector<std::shared_ptr<KelProcessorNode>> nodes;

private:
    void link(const std::shared_ptr<KelProcessorNode>& source, const std::shared_ptr<KelProcessorNode>& target)
    {
        corvane::test::addLink(view, source, target);
    }

    std::shared_ptr<ui::KelLookAndFeel> m_lookAndFeel;
};

struct Case {
    const char* name;
    std::vector<std::string> before;
    /// Texts shown one after the other before the paint (each a list as Board takes it).
    std::vector<std::vector<std::string>> changes;
};

class LiveTextRepaint : public ::testing::TestWithParam<Case> {};

TEST_P(LiveTextRepaint, theWindowShowsWhatAFullPaintOfTheNewTextsShows)
{
    const Case& c = GetParam();
    Board board(c.before);
    for (const auto& texts : c.changes)
        for (std::size_t i = 0; i < board.nodes.size(); ++i)
            board.nodes[i]->setLowerFlagText(Board::textOf(texts, int(i)));
    board.buffer.update();
    Board fresh(c.changes.back());
    const auto shown = board.pixels();
    const auto full = fresh.pixels();
    ASSERT_EQ(shown.size(), full.size());
    const auto difference = corvane::test::comparePixels(shown, full);
    if (difference.pixels != 0) {
        board.save(std::string("liveText_") + c.name + "_shown");
        fresh.save(std::string("liveText_") + c.name + "_full");
    }
    EXPECT_EQ(difference.pixels, 0) << c.name << ", largest difference " << difference.largest;
    // The texts changed on the screen (a case whose change did not show would prove nothing).
    Board old(c.before);
    int changed = 0;
    const auto earlier = old.pixels();
    for (std::size_t i = 0; i < shown.size(); ++i)
        changed += shown[i] != earlier[i];
    EXPECT_GT(changed, 0) << c.name;
    board.save(std::string("liveText_") + c.name);
}

// Every flag keeps its size but in "emptied", "tallerGlyphs" and "widerThanTheName" (no lower text,
// taller glyphs, a lower text wider than the upper one).
INSTANTIATE_TEST_SUITE_P(
    Texts, LiveTextRepaint,
    ::testing::Values(Case{"oneFigure", {"0.314"}, {{"0.314", "0.271"}}},
                      Case{"shorter", {"-0.3146"}, {{"1"}}},
                      Case{"longer", {"1"}, {{"-0.3146"}}},
                      Case{"emptied", {"step 1"}, {{""}}},
                      Case{"everyFlagThreeTimes", {"0.1"}, {{"0.25"}, {"0.3"}, {"0.47"}}},
                      Case{"backAndForth", {"0.5"}, {{"0.7"}, {"0.5"}, {"0.9"}}},
                      Case{"everyOtherFlag", {"step 1"}, {{"step 2", "step 1", "step 2", "step 1", "step 2"}}},
                      Case{"tallerGlyphs", {"aaa"}, {{"Wg|"}}},
                      Case{"widerThanTheName", {"0.1"}, {{"a lower text wider than the name"}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
