// The circuit view tool builds entry -> Volume 0.6 -> Pan 0.75 -> exit through the factory and the
// controller, saves the state chunk, and our own host renders it through corvane.so; without the
// link from Pan to the exit the circuit is silent.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"

namespace {

std::string peakOf(const std::string& arguments, const std::string& name)
{
    const std::string chunk = "demo-" + name + ".chunk";
    std::remove(chunk.c_str());
    const auto built = corvane::test::runProgram(CORVANE_CIRCUIT_VIEW_PROGRAM, arguments + " --save " + chunk, 60);
    EXPECT_EQ(built.status, 0) << built.output;
    const auto rendered = corvane::test::runProgram(
        CORVANE_HOST_PROGRAM, "process " + std::string(CORVANE_DIST_DIR) + "/corvane.so --load " + chunk +
                                  " --signal sine:440 --seconds 1 --out demo-" + name + ".wav 2>&1",
        60);
    EXPECT_EQ(rendered.status, 0) << rendered.output;
    EXPECT_NE(rendered.output.find("answer"), std::string::npos) << rendered.output;
    const auto at = rendered.output.find("(peak ");
    return at == std::string::npos ? rendered.output : rendered.output.substr(at + 6, rendered.output.find(')', at) - at - 6);
}

}  // namespace

TEST(DemoCircuit, TheWiredDemoRendersAtItsPeakAndTheUnwiredOneIsSilent)
{
    EXPECT_EQ(peakOf("--demo", "wired"), "0.225");
    EXPECT_EQ(peakOf("--demo --unwired", "unwired"), "0");
}
