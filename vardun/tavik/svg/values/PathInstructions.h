#pragma once
// The instruction list of an SVG path: one pair (numbers, code) per path letter, holding every number
// that followed the letter, in the order of the d attribute. Codes are the SVG 1.1 DOM path segment
// types; a pair may hold several segments of its code.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace vardun::tavik::svg::graphicElements {

namespace pathInstruction {

enum InstructionOp : std::int32_t {
    NONE = 0,
    CLOSE_PATH = 1,         // z Z
    MOVE_TO_ABS = 2,        // M
    MOVE_TO_REL = 3,        // m
    LINE_TO_ABS = 4,        // L
    LINE_TO_REL = 5,        // l
    CURVE_TO_CUBIC_ABS = 6, // C
    CURVE_TO_CUBIC_REL = 7, // c
    CURVE_TO_QUADRATIC_ABS = 8,
    CURVE_TO_QUADRATIC_REL = 9,
    ARC_ABS = 10,
    ARC_REL = 11,
    LINE_TO_HORIZONTAL_ABS = 12,
    LINE_TO_HORIZONTAL_REL = 13,
    LINE_TO_VERTICAL_ABS = 14,
    LINE_TO_VERTICAL_REL = 15,
    CURVE_TO_CUBIC_SMOOTH_ABS = 16,
    CURVE_TO_CUBIC_SMOOTH_REL = 17,
    CURVE_TO_QUADRATIC_SMOOTH_ABS = 18,
    CURVE_TO_QUADRATIC_SMOOTH_REL = 19,
};

}  // namespace pathInstruction

using PathInstruction = std::pair<std::vector<double>, pathInstruction::InstructionOp>;
using PathInstructions = std::vector<PathInstruction>;

}  // namespace vardun::tavik::svg::graphicElements

namespace vardun::tavik::svg {

using graphicElements::PathInstructions;

/// True for the cubic codes 6, 7, 16, 17.
bool isCubicBezier(std::int32_t code);
/// True for the quadratic codes 8, 9, 18, 19.
bool isQuadraticBezier(std::int32_t code);
/// The letter of a code ("z" for close path), "?" for a code outside 1..19.
std::string instructionOpToString(std::int32_t code);
/// Writes the list as `<path d="` with one instruction per line (letter, then every number followed
/// by ", "), then `"/>`.
std::ostream& operator<<(std::ostream& out, const PathInstructions& instructions);

}  // namespace vardun::tavik::svg
