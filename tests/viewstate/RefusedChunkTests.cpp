// Damaged chunks of a circuit with its view part (hosted and script nodes, knobs, connections) are
// refused and leave nothing behind: every object the archive made before it failed goes with it (in
// the AddressSanitizer build, LeakSanitizer checks that when the test ends), the instance keeps the
// circuit it had and sounds as before, and a good chunk still loads afterwards.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "gui/KelBrowserCircuit.h"
#include "gui/ViewModelMap.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "processing/base/BlockMemory.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/hosting/PluginInfo.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ParameterAdapter.h"
#include "state/StateRig.h"
#include "support/ScriptedDialogs.h"
#include "viewstate/ViewStateRig.h"

namespace {

using namespace corvane::test;
using namespace corvane::test::viewstate;


/// Where each number of `text` from `from` on begins and ends.
std::vector<std::pair<std::size_t, std::size_t>> numbersOf(const std::string& text, std::size_t from)
{
    std::vector<std::pair<std::size_t, std::size_t>> numbers;
    for (std::size_t i = from; i < text.size();) {
        const bool starts = std::isdigit(static_cast<unsigned char>(text[i])) != 0 && i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\n');
        if (!starts) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n')
            ++end;
        numbers.emplace_back(i, end);
        i = end;
    }
    return numbers;
}

/// Where the view-model map begins: right after the view text, the one string that holds an
/// archive of its own.
std::size_t mapStartOf(const std::string& chunk)
{
    const std::string header = " 22 serialization::archive ";
    const auto nested = chunk.find(header, 1);
    if (nested == std::string::npos)
        return std::string::npos;
    const auto lengthStart = chunk.rfind(' ', nested - 1) + 1;
    const auto length = std::stoul(chunk.substr(lengthStart, nested - lengthStart));
    return nested + 1 + length;
}

class RefusedChunk : public ViewStateRig {
protected:
    /// The first editor's circuit: two Volumes joined, and where they are installed a hosted
    /// plug-in and a script, each with a knob on its first parameter; its chunk.
    Chunk circuitChunk()
    {
        open(0);
        auto view = editors[0].editor->getMainView();
        auto* control = kel::gui::getControlForComponent(view);
        auto& factory = kel::gui::components::getComponentFactory(view);
        auto first = addVolume(0, Point2D(5300, 5150));
        auto second = addVolume(0, Point2D(5500, 5150));
        if (!control->connect(view, first->getOutputPorts().at(0), second->getInputPorts().at(0))) {
            ADD_FAILURE() << "the Volumes were not joined";
            return {};
        }
        for (const auto& [location, format] : {std::pair{"/usr/lib/vst/3BandEQ-vst.so", kel::processing::kFormatVst2},
                                               std::pair{CORVANE_DIST_DIR "/scripts/gain.lua", kel::processing::kFormatLua}}) {
            if (::access(location, R_OK) != 0)
                continue;
            ::processing::PluginInfo info;
            info.location = location;
            info.plugin_type = format;
            auto node = factory.getPluginCreator()(view, info);
            auto model = node ? std::dynamic_pointer_cast<kel::processing::IProcessor>(
                                    (control->addNode(view, node), editors[0].instance->getViewModelMap()->getModel(node)))
                              : nullptr;
            kel::processing::ModelObject::ParameterList parameters;
            if (model)
                model->getParameters("*", parameters);
            if (parameters.empty()) {
                ADD_FAILURE() << location << " gave no node with a parameter";
                return {};
            }
            kel::gui::getBrowserCircuit()->connectParameter(
                view, node, std::static_pointer_cast<kel::processing::IParameter>(parameters.front()));
        }
        return onChunkThread([&] { return chunkOf(*editors[0].instance); });
    }

    /// The circuit's chunk in `good`, where its map begins in `mapStart`, and the chunk loaded into
    /// the second instance (on the chunk thread when `onThread`).
    void loadCircuitIntoSecond(bool onThread)
    {
        good = circuitChunk();
        ASSERT_FALSE(good.empty());
        mapStart = mapStartOf(good);
        ASSERT_NE(mapStart, std::string::npos) << "the chunk has no view text";
        m_onThread = onThread;
        ASSERT_GT(loadGood(), 0);
    }
    std::int32_t loadGood()
    {
        const ScriptedDialogs::Scope dialogs;
        Instance& target = *editors[1].instance;
        return m_onThread ? onChunkThread([&] { return loadInto(target, good); }) : loadInto(target, good);
    }

    Chunk good;
    std::size_t mapStart = std::string::npos;

private:
    bool m_onThread = false;
};

TEST_F(RefusedChunk, aDamagedViewModelMapIsRefusedAgainAndAgainWithNothingLeftBehind)
{
    ASSERT_NO_FATAL_FAILURE(loadCircuitIntoSecond(false));
    Instance& target = *editors[1].instance;

    // Each number of the map set to -1, one at a time.
    std::vector<Chunk> refused;
    auto graph = target.getGraph();
    for (const auto& [begin, end] : numbersOf(good, mapStart)) {
        Chunk damaged = good;
        damaged.replace(begin, end - begin, "-1");
        const ScriptedDialogs::Scope dialogs;
        if (loadInto(target, damaged) != 0) {
            // A number the reader takes either way (a count inside the script data, say): that
            // chunk loaded; the good one comes back for the next.
            ASSERT_GT(loadGood(), 0);
            graph = target.getGraph();
            continue;
        }
        ASSERT_EQ(dialogs->requests().size(), 1u) << begin;
        EXPECT_EQ(dialogs->requests()[0].text.rfind("serialization failed: ", 0), 0u) << dialogs->requests()[0].text;
        ASSERT_EQ(target.getGraph(), graph) << "refused at " << begin;
        refused.push_back(std::move(damaged));
    }
    ASSERT_FALSE(refused.empty());

    // The last refused one (a number near the map's end) and the first, again and again.
    graph = target.getGraph();
    const auto map = target.getViewModelMap();
    const auto mapText = map->toString();
    const auto sound = render(target, 8);
    const ScriptedDialogs::Scope dialogs;
    for (int round = 0; round < 20; ++round)
        for (const Chunk* chunk : {&refused.back(), &refused.front()})
            ASSERT_EQ(loadInto(target, *chunk), 0) << "round " << round;
    EXPECT_EQ(dialogs->requests().size(), 40u);
    EXPECT_EQ(target.getGraph(), graph);
    EXPECT_EQ(target.getViewModelMap(), map);
    EXPECT_EQ(map->toString(), mapText);
    EXPECT_EQ(render(target, 2), sound);

    // Every refused chunk twice over: the second pass leaves the block memory that the graph's
    // objects come from as the first left it (an object a failed archive left behind stays there).
    // A build whose block memory counts nothing (the sanitizer builds, where LeakSanitizer checks
    // the same at the end) skips it.
    if (::processing::BlockMemory::bytesInUse() > 0) {
        const ScriptedDialogs::Scope more;
        const auto loadEveryRefused = [&] {
            for (const Chunk& chunk : refused)
                ASSERT_EQ(loadInto(target, chunk), 0);
        };
        ASSERT_NO_FATAL_FAILURE(loadEveryRefused());
        const std::size_t held = ::processing::BlockMemory::bytesInUse();
        ASSERT_NO_FATAL_FAILURE(loadEveryRefused());
        EXPECT_EQ(::processing::BlockMemory::bytesInUse(), held);
    }
    EXPECT_GT(loadGood(), 0);
}

// Numbers all through the chunk (the graph, the view text) set to -1, into an instance whose editor
// is open: a refused chunk keeps the circuit, one whose view text fails keeps the view shown.
TEST_F(RefusedChunk, damageAnywhereLeavesNothingBehind)
{
    open(1);
    ASSERT_NO_FATAL_FAILURE(loadCircuitIntoSecond(true));
    Instance& target = *editors[1].instance;
    const auto numbers = numbersOf(good.substr(0, mapStart), 0);
    const std::size_t step = std::max<std::size_t>(1, numbers.size() / 150);
    int refusals = 0;
    for (std::size_t n = 0; n < numbers.size(); n += step) {
        Chunk damaged = good;
        damaged.replace(numbers[n].first, numbers[n].second - numbers[n].first, "-1");
        const auto graph = target.getGraph();
        const ScriptedDialogs::Scope dialogs;
        if (onChunkThread([&] { return loadInto(target, damaged); }) == 0) {
            ++refusals;
            ASSERT_EQ(target.getGraph(), graph) << "refused at " << numbers[n].first;
        } else {
            ASSERT_GT(loadGood(), 0);
        }
    }
    EXPECT_GT(refusals, 0);
    EXPECT_TRUE(editors[1].editor->getMainView());
}

}  // namespace
