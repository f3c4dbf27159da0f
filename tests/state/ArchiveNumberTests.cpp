#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/FuzzInput.h"
#include "state/StateRig.h"

namespace {

using namespace corvane::test;

// Chunks whose archive bookkeeping numbers (class and object numbers) were changed: the archive
// library would use an object as one of another class or index its tables with them.
class ArchiveNumberTest : public ::testing::Test {
protected:
    ScriptedDialogs::Scope dialogs;
    FakeHost host;
};

// Every input the setChunk fuzzer saved as a crash, replayed on the fuzzer's own circuit.
TEST_F(ArchiveNumberTest, theFuzzersCrashInputsAreRefused)
{
    auto source = makeStatePlug();
    corvane::fuzz::buildFuzzCircuit(*source->getModelController());
    const std::string valid = chunkOf(*source);
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CORVANE_SOURCE_DIR "/fuzz/crashes")) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        const auto* data = reinterpret_cast<const std::uint8_t*>(input.data());
        const std::string chunk = corvane::fuzz::overwritesChunk(data, input.size())
                                      ? corvane::fuzz::overwrite(valid, data, input.size())
                                      : input;
        ASSERT_NE(chunk, valid) << entry.path();
        auto plug = makeStatePlug();
        corvane::fuzz::buildFuzzCircuit(*plug->getModelController());
        expectRefused(*plug, chunk, entry.path().filename().string());
        ++replayed;
    }
    EXPECT_GE(replayed, 1);
}

TEST_F(ArchiveNumberTest, changedClassAndObjectNumbersAreRefused)
{
    auto source = makeStatePlug();
    buildCircuit(*source);
    const std::string good = chunkOf(*source);
    // The first host parameter: a pointer of the parameter class (number 1, then its tracking and
    // version), object number 10 on its own line, then the parameter's own object and name.
    // Objects 0 (the host information adapter) and 9 (the terminator node) are of other classes.
    const std::string first = " 1 1 1\n10\n11 11 host par. 1 ";
    const auto at = good.find(first);
    ASSERT_NE(at, std::string::npos);
    auto changed = [&](const std::string& replacement) {
        return good.substr(0, at) + replacement + good.substr(at + first.size());
    };
    struct Case {
        const char* name;
        std::string chunk;
    };
    for (const Case& c : {Case{"reference to the host information", changed(" 1 1 1\n0\n11 11 host par. 1 ")},
                          Case{"reference to a node", changed(" 1 1 1\n9\n11 11 host par. 1 ")},
                          Case{"object number past the next", changed(" 1 1 1\n12\n11 11 host par. 1 ")},
                          Case{"negative class number", changed(" -7 1 1\n10\n11 11 host par. 1 ")}}) {
        auto plug = makeStatePlug();
        buildCircuit(*plug);
        expectRefused(*plug, c.chunk, c.name);
    }

    // The unchanged chunk still loads, with no box.
    ScriptedDialogs::Scope boxes;
    auto plug = makeStatePlug();
    EXPECT_EQ(load(*plug, good), static_cast<std::int32_t>(good.size()));
    EXPECT_TRUE(boxes->requests().empty());
    EXPECT_EQ(describe(*plug->getGraph()), describe(*source->getGraph()));
}

}  // namespace
