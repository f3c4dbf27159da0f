/*
 * Classifies path codes by curve family and writes an instruction list as text, one line per
 * instruction.
 */
#include "vardun/tavik/svg/values/PathInstructions.h"

#include <ostream>

namespace vardun::tavik::svg {

bool isCubicBezier(std::int32_t code)
{
    return code == 6 || code == 7 || code == 16 || code == 17;
}

bool isQuadraticBezier(std::int32_t code)
{
    return code == 8 || code == 9 || code == 18 || code == 19;
}

std::string instructionOpToString(std::int32_t code)
{
    // The position is the code minus 1: code 6 reads kLetters[5], "C". Both close letters share
    // code 1 and come out as "z".
    static const char* const kLetters[] = {"z", "M", "m", "L", "l", "C", "c", "Q", "q", "A",
                                           "a", "H", "h", "V", "v", "S", "s", "T", "t"};
    if (code < 1 || code > 19)
        return "?";
    return kLetters[code - 1];
}

std::ostream& operator<<(std::ostream& out, const PathInstructions& instructions)
{
    out << "<path d=\"";
    for (const auto& [values, code] : instructions) {
        // Code 2 with the numbers 10 and 20 gives "M10, 20, "; a pair without numbers gives its
        // letter alone.
        out << instructionOpToString(code);
        for (double v : values)
            out << v << ", ";
        out << std::endl;
    }
    out << "\"/>" << std::endl;
    return out;
}

}  // namespace vardun::tavik::svg
