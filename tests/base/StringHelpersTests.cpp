#include <gtest/gtest.h>

#include "vardun/com/StringHelpers.h"

namespace {

using vardun::com::abbreviate;
using vardun::com::repeatString;

TEST(StringHelpers, RepeatStringRepeatsAndGivesNothingForNoCount)
{
    EXPECT_EQ(repeatString("  ", 3), "      ");
    EXPECT_EQ(repeatString("ab", 1), "ab");
    EXPECT_EQ(repeatString("ab", 0), "");
    EXPECT_EQ(repeatString("ab", -1), "");
}

TEST(StringHelpers, AbbreviatePutsTheEllipsisWhereTheModeSays)
{
    struct Case {
        const char* text;
        int limit;
        int mode;
        const char* result;
    };
    const Case cases[] = {
        {"abcdefghij", 8, 0, "ab...ij"},
        {"abcdefghij", 8, 1, "...fghij"},
        {"abcdefghij", 8, 2, "abcde..."},
        {"abcdefghij", 11, 0, "abcdefghij"},  // shorter than the limit
        {"abcdefghij", 10, 0, "abc...hij"},  // exactly the limit is shortened
        {"abcdefghij", 9, 0, "abc...hij"},  // odd k: limit characters
        {"abcdefghij", 4, 0, "abcdefghij"},  // no room for the ellipsis in the middle
        {"abcdefghij", 2, 2, "abcdefghij"},  // the ellipsis is longer than the limit
        {"abcdefghij", 8, 7, "abcdefghij"},  // unknown mode
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.limit) + " " + std::to_string(c.mode));
        EXPECT_EQ(abbreviate(c.text, c.limit, c.mode, "..."), c.result);
    }
}

}  // namespace
