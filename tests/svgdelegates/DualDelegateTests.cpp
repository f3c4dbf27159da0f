// The dual delegate: which delegate serves a component after creation and installation, for SVG
// delegates that build, fail to build or fail to install, and fallbacks that install or fail; the
// circuit look and feel files a dual delegate for every kind a style can draw.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../delegates/DelegateSupport.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/ui/svg/KelDualUI.h"
#include "vardun/tavik/components/layout/Panel.h"

namespace {

using vardun::tavik::Dimension;
using vardun::tavik::components::AComponent;
using vardun::tavik::components::ui::AComponentUI;

// Runs the dual delegate over pairs of fake delegates, then checks the delegate table of a fresh
// look and feel as text. Each fake is a template instance whose number doubles as its preferred
// width, so asking the dual for its size reveals which delegate answers. Installs and uninstalls
// are appended to this shared list, which has to be cleared before each step whose calls are
// compared. The second test touches neither the fakes nor the list.
std::vector<std::string> s_calls;

// A delegate that throws in create never exists, so it leaves no entry in the call list; one that
// throws in installUI does.
enum Behaviour { kWorks, kCreateThrows, kInstallThrows };

/// A delegate that records its installs and uninstalls and answers its own name as preferred width.
template <int Id, Behaviour B>
class FakeUI : public AComponentUI {
public:
    static std::shared_ptr<FakeUI> create()
    {
        if (B == kCreateThrows)
            throw std::runtime_error("cannot build");
        return std::make_shared<FakeUI>();
    }
    void installUI(AComponent&) override
    {
        // Recorded before the throw, so a failed attempt still shows up in the expected calls.
        s_calls.push_back(name() + ".install");
        if (B == kInstallThrows)
            throw std::runtime_error("cannot install");
    }
    void uninstallUI(AComponent&) override { s_calls.push_back(name() + ".uninstall"); }
    Dimension getPreferredSize(const AComponent&) const override { return Dimension(Id, 0); }
    static std::string name() { return Id == 1 ? "svg" : "fallback"; }
};

template <Behaviour S, Behaviour F>
using Dual = kel::gui::components::ui::KelDualUI<FakeUI<1, S>, FakeUI<2, F>>;

struct Case {
    const char* name;
    // A plain function pointer to the common base lets one table hold duals of different template
    // types.
    std::shared_ptr<kel::gui::components::ui::AKelDualUI> (*create)();
    int activeAfterCreate;                // preferred width: 1 svg, 2 fallback
    // In call order; the last entry names the delegate left active, even when its install threw.
    std::vector<std::string> firstInstall;  // the calls one installUI makes
    bool installFails;                    // "DualUI: installing of fallback UI failed"
};

template <Behaviour S, Behaviour F>
std::shared_ptr<kel::gui::components::ui::AKelDualUI> make()
{
    return Dual<S, F>::create();
}

TEST(DualDelegate, theActiveDelegateFollowsWhatCanBeBuiltAndInstalled)
{
    const Case cases[] = {
        {"SVG works", &make<kWorks, kWorks>, 1, {"svg.install"}, false},
        {"SVG cannot be built", &make<kCreateThrows, kWorks>, 2, {"fallback.install"}, false},
        {"SVG cannot be installed", &make<kInstallThrows, kWorks>, 1,
         {"svg.install", "svg.uninstall", "fallback.install"}, false},
        {"neither installs", &make<kInstallThrows, kInstallThrows>, 1,
         {"svg.install", "svg.uninstall", "fallback.install"}, true},
        {"built fallback fails", &make<kCreateThrows, kInstallThrows>, 2, {"fallback.install"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto component = vardun::tavik::components::Panel::create();
        const auto dual = c.create();
        ASSERT_NE(dual->getActiveUI(), nullptr);
        EXPECT_EQ(dual->getPreferredSize(*component).width, c.activeAfterCreate);
        // Kept to tell a swap of delegates from a dual that stays with the one it was created
        // with.
        const auto before = dual->getActiveUI();

        s_calls.clear();
        if (c.installFails) {
            try {
                dual->installUI(*component);
                ADD_FAILURE() << "installUI did not fail";
            } catch (const std::runtime_error& error) {
                // The fallback itself throws "cannot install", so this text shows that the dual
                // reports the failure in its own words.
                EXPECT_STREQ(error.what(), "DualUI: installing of fallback UI failed");
            }
        } else {
            EXPECT_NO_THROW(dual->installUI(*component));
        }
        EXPECT_EQ(s_calls, c.firstInstall);
        // The last call decides, not the first: {"svg.install", "svg.uninstall",
        // "fallback.install"} starts with the SVG but gives false, hence width 2 below.
        const bool svgServes = c.firstInstall.back() == "svg.install";
        EXPECT_EQ(dual->getPreferredSize(*component).width, svgServes ? 1 : 2);
        // The active delegate changes in one situation only: the SVG was built (1) but could not
        // be installed. If it was never built (2), the fallback was active from the start and
        // stays the same object.
        EXPECT_EQ(dual->getActiveUI() == before, svgServes || c.activeAfterCreate == 2);

        // A second installation goes to the same delegate; a failing fallback fails again at once.
        s_calls.clear();
        if (c.installFails) {
            EXPECT_THROW(dual->installUI(*component), std::runtime_error);
            // The single entry shows that the SVG delegate is not tried again, even though the
            // fallback failed as well.
            EXPECT_EQ(s_calls, std::vector<std::string>{"fallback.install"});
        } else {
            dual->installUI(*component);
            EXPECT_EQ(s_calls, std::vector<std::string>{svgServes ? "svg.install" : "fallback.install"});
        }
    }
}

TEST(DualDelegate, theLookAndFeelFilesADualDelegateForEveryKindAStyleDraws)
{
    const std::string text = corvane::test::freshLookAndFeel()->toString();
    const std::string ui = "kel::gui::components::ui::";
    const std::string kc = "kel::gui::components::";
    // The text must match to the character, including the spaces in "> > >". The closing newline
    // ties the match to the end of a line, so an entry with anything after it does not count.
    auto processor = [&](const std::string& tag, const std::string& svg) {
        const std::string component = kc + "KelConcreteProcessor<" + kc + "processorTypes::" + tag + ">";
        return component + " => " + ui + "KelDualUI<" + ui + svg + ", " + ui + "KelProcessorNodeUI<" + component + " > >\n";
    };
    std::vector<std::string> lines;
    for (const char* tag : {"Volume", "Pan", "InStep", "OutStep", "InSwitch", "OutSwitch", "ADSR", "PeakTracker",
                            "MIDIReceiver", "RemoteChReceiver", "DCTester", "FrqDetector"})
        lines.push_back(processor(tag, "KelSvgProcessorUI"));
    lines.push_back(processor("Plugin", "KelSvgPluginUI"));
    // Here the fallback is parameterised by the bare tag type, whereas a processor's fallback
    // takes the whole component type.
    for (const char* tag : {"Input", "Output", "Entry", "Exit"})
        lines.push_back(kc + "KelConcreteIO<" + kc + "ioTypes::" + tag + "> => " + ui + "KelDualUI<" + ui + "KelSvgIOUI, " +
                        ui + "KelIOUI<" + kc + "ioTypes::" + tag + "> >\n");
    lines.push_back(kc + "KelConcreteParameter<" + kc + "contollerTypes::StdKnob> => " + ui + "KelDualUI<" + ui +
                    "KelSvgKnobUI, " + ui + "KelParameterUI<" + kc + "contollerTypes::StdKnob> >\n");
    // Each line is searched for on its own, so the order of the table is free and additional
    // entries go unnoticed. EXPECT lets one run report every missing line.
    for (const auto& line : lines)
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
}

}  // namespace
