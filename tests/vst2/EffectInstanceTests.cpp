/*
 * Drives the two ways an effect comes to life and checks what the caller gets back.
 * startEffectInstance runs an initiating step and then a creating step; an exception from either
 * has to end as a null effect and one error box whose opening words tell which step failed.
 * pluginMain first wants a version answer from the host and only then calls the creator. Boxes are
 * captured by a ScriptedDialogs::Scope opened before the start, and a FakeHost must exist before a
 * wrapper is built, because its constructor registers it as the one that answers.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/ScriptedDialogs.h"
#include "vardun/dsp/vst/EffectInstance.h"
#include "vst2/FakeHost.h"
#include "vst2/ProbePlug.h"

namespace {

using namespace corvane::test;
namespace vst2 = platform::vst2;
using vardun::dsp::vst::startEffectInstance;

// The ProbePlug part is complete when this constructor throws, so its destructor still runs and
// s_alive falls back.
struct FailingPlug : ProbePlug {
    FailingPlug() { throw std::runtime_error("no graph today"); }
};

struct FailureCase {
    const char* name;
    std::function<void()> initiate;
    std::function<void()> create;
    std::string text;
};

TEST(EffectInstance, aFailureGivesNoInstanceAndExactlyOneBox)
{
    const FailureCase cases[] = {
        {"resources, standard", [] { throw std::runtime_error("images missing"); }, [] {},
         "Initiation of plugin instance failed: images missing"},
        {"resources, other", [] { throw 42; }, [] {}, "Initiation of plugin instance failed: unkonwn reason."},
        {"wrapper, standard", [] {}, [] { throw std::logic_error("bad wrapper"); },
         "Creating of plugin instance failed: bad wrapper"},
        {"wrapper, other", [] {}, [] { throw "text"; }, "Creating of plugin instance failed: unkonwn reason."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs::Scope dialogs;
        bool created = false;
        auto* effect = startEffectInstance(c.initiate, [&]() -> vst2::AudioEffectX* {
            // Set before c.create() may throw, so a creator that fails still counts as reached.
            created = true;
            c.create();
            return nullptr;
        });
        EXPECT_EQ(effect, nullptr);
        const auto boxes = dialogs->requests();
        // Stops here on any other count, since the checks below index boxes[0].
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].what, "box");
        EXPECT_EQ(boxes[0].caption, "Error");
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].kind, 2);
        // A failed start-up never builds the wrapper.
        EXPECT_EQ(created, c.text.starts_with("Creating"));
    }
}

TEST(EffectInstance, aPluginObjectThatCannotBeBuiltGivesTheCreatingBox)
{
    ScriptedDialogs::Scope dialogs;
    FakeHost host;
    // The empty first argument has to count as nothing to do: the expected text comes from the
    // creating step.
    auto* effect = startEffectInstance({}, [] { return new ProbeWrapper<2, 0, 0x5F6B656C, FailingPlug>(FakeHost::callback()); });
    EXPECT_EQ(effect, nullptr);
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].text, "Creating of plugin instance failed: no graph today");
}

TEST(EffectInstance, aSuccessfulStartShowsNothing)
{
    ScriptedDialogs::Scope dialogs;
    FakeHost host;
    int initiated = 0;
    std::unique_ptr<vst2::AudioEffectX> effect(startEffectInstance([&] { ++initiated; },
                                                                   [] { return new ProbeWrapper<2, 0>(FakeHost::callback()); }));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(initiated, 1);
    EXPECT_TRUE(dialogs->requests().empty());
}

vst2::AudioEffectX* s_made = nullptr;
int s_creations = 0;
vst2::AudioEffectX* createProbe(vst2::HostCallback host)
{
    ++s_creations;
    s_made = new ProbeWrapper<2, 0>(host);
    return s_made;
}

TEST(EffectInstance, entryRefusesHostsWithoutVersionAnswer)
{
    s_creations = 0;
    EXPECT_EQ(vardun::dsp::vst::pluginMain(nullptr, &createProbe), nullptr);
    {
        // This host needs its own block: its destructor clears the current host, which must happen
        // before the next FakeHost registers itself.
        FakeHost host;
        host.version = 0;
        EXPECT_EQ(vardun::dsp::vst::pluginMain(FakeHost::callback(), &createProbe), nullptr);
    }
    EXPECT_EQ(s_creations, 0);

    FakeHost host;
    auto* record = vardun::dsp::vst::pluginMain(FakeHost::callback(), &createProbe);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, s_made->getAeffect());
    EXPECT_EQ(host.calls.front().opcode, vst2::audioMasterVersion);
    // Closing destroys the wrapper, so nothing deletes s_made, and it must not be used after this.
    record->dispatcher(record, vst2::effClose, 0, 0, nullptr, 0);
}

}  // namespace
