#pragma once
// Errors of the program's Lua calls carry the place of the script line in front
// ('[string "CODE"]:LINE: ' for code run as text, 'FILE:LINE: ' for a file). Tests that compare
// the message itself take the place off here, and fail when there is none.

#include <gtest/gtest.h>

#include <string>

namespace corvane::test {

/// `text` without the place in front of it; `text` itself, and a test failure, when it has none.
inline std::string withoutPlace(const std::string& text)
{
    const std::size_t close = text.rfind("[string \"", 0) == 0 ? text.find("\"]:") : std::string::npos;
    std::size_t end = close == std::string::npos ? close : close + 3;
    while (end != std::string::npos && end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end == std::string::npos || end == close + 3 || text.compare(end, 2, ": ") != 0) {
        ADD_FAILURE() << "no place in front of: " << text;
        return text;
    }
    return text.substr(end + 2);
}

}  // namespace corvane::test
