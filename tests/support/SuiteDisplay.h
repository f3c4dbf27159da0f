#pragma once
// Tests that draw on the suite's display ($DISPLAY, given by xvfb-run) rather than on a private
// X server of their own: run without one, they skip and say why, instead of failing on a null
// display or crashing in the toolkit. The check opens no connection of its own: an X server resets
// when its last client leaves, and a probe that came and went would leave the test's own connection
// to a server in the middle of its reset.

#include <cstdlib>
#include <string>

namespace corvane::test {

/// Empty when the suite names a display, else why not.
inline std::string suiteDisplayMissing()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return "DISPLAY is not set";
    return {};
}

}  // namespace corvane::test

/// In SetUp or a test body: skips the test, saying why, when the suite names no display.
#define CORVANE_SKIP_WITHOUT_SUITE_DISPLAY(what)                                                             \
    do {                                                                                                     \
        if (const std::string missing = ::corvane::test::suiteDisplayMissing(); !missing.empty())           \
            GTEST_SKIP() << what << " need a display (run them under xvfb-run -a): " << missing;            \
    } while (false)
