/*
 * Supplies a constant table of note lengths that is built at compile time and handed out by
 * reference, so a call neither copies nor locks.
 */
#include "processing/dspTools/TempoDivisions.h"

namespace processing {

const std::array<TempoDivision, kNumTempoDivisions>& tempoDivisions() noexcept
{
    // Seven note values in three forms make 21 rows; the whole note, in plain form only, is the
    // 22nd.
    static constexpr std::array<TempoDivision, kNumTempoDivisions> kTable{{
        {"1/128", 1.0 / 128}, {"1/128T", 1.0 / 192}, {"1/128D", 3.0 / 256},
        {"1/64", 1.0 / 64},   {"1/64T", 1.0 / 96},   {"1/64D", 3.0 / 128},
        {"1/32", 1.0 / 32},   {"1/32T", 1.0 / 48},   {"1/32D", 3.0 / 64},
        {"1/16", 1.0 / 16},   {"1/16T", 1.0 / 24},   {"1/16D", 3.0 / 32},
        {"1/8", 1.0 / 8},     {"1/8T", 1.0 / 12},    {"1/8D", 3.0 / 16},
        {"1/4", 1.0 / 4},     {"1/4T", 1.0 / 6},     {"1/4D", 3.0 / 8},
        {"1/2", 1.0 / 2},     {"1/2T", 1.0 / 3},     {"1/2D", 3.0 / 4},
        {"1/1", 1.0},
    }};
    return kTable;
}

}  // namespace processing
