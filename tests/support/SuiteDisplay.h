#pragma once
// Tests that draw on the suite's display ($DISPLAY, given by xvfb-run) rather than on a private
// X server of their own: without one they skip and say why, instead of failing on a null display
// or crashing in the toolkit.

#include <cstdlib>
#include <string>

struct _XDisplay;
extern "C" _XDisplay* XOpenDisplay(const char* name);
extern "C" int XCloseDisplay(_XDisplay* display);

namespace corvane::test {

/// Empty when the suite's display answers, else why not.
inline std::string suiteDisplayMissing()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return "DISPLAY is not set";
    _XDisplay* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return "the display " + std::string(name) + " does not answer";
    XCloseDisplay(display);
    return {};
}

}  // namespace corvane::test

/// In SetUp or a test body: skips the test, saying why, when the suite's display does not answer.
#define CORVANE_SKIP_WITHOUT_SUITE_DISPLAY(what)                                                             \
    do {                                                                                                     \
        if (const std::string missing = ::corvane::test::suiteDisplayMissing(); !missing.empty())           \
            GTEST_SKIP() << what << " need a display (run them under xvfb-run -a): " << missing;            \
    } while (false)
