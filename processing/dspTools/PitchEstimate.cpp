#include "processing/dspTools/PitchEstimate.h"

namespace processing {

namespace {

// Sum over j < count − lag of x[j] × x[j + lag], four products at a time, in extended precision.
long double autocorrelation(const float* x, std::int32_t count, std::int32_t lag)
{
    const std::int32_t terms = count - lag;
    const float* y = x + lag;
    long double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::int32_t j = 0;
    for (; j + 4 <= terms; j += 4) {
        s0 += static_cast<long double>(x[j]) * y[j];
        s1 += static_cast<long double>(x[j + 1]) * y[j + 1];
        s2 += static_cast<long double>(x[j + 2]) * y[j + 2];
        s3 += static_cast<long double>(x[j + 3]) * y[j + 3];
    }
    for (; j < terms; ++j)
        s0 += static_cast<long double>(x[j]) * y[j];
    return (s0 + s1) + (s2 + s3);
}

bool isSilent(const float* samples, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i)
        if (samples[i] != 0.f)
            return false;
    return true;
}

}  // namespace

double estimatePitch(const float* samples, float sampleRate, std::int32_t count)
{
    // A silent stretch (every sample ±0) has every autocorrelation 0, which never rises above half
    // of lag 0: no period, whatever the scan below would take count² / 2 products to find.
    if (isSilent(samples, count))
        return static_cast<double>(sampleRate) / 0.0;
    enum class Search { start, waiting, rising, found };
    Search state = Search::start;
    double period = 0;
    long double threshold = 0;
    long double previous = 0;
    // Once the period is known later lags change nothing, so the scan stops there.
    for (std::int32_t lag = 0; lag < count && state != Search::found; ++lag) {
        const long double sum = autocorrelation(samples, count, lag);
        if (state == Search::rising && sum - previous <= 0) {
            period = lag;
            state = Search::found;
        } else if (state == Search::waiting && sum > threshold && sum - previous > 0) {
            state = Search::rising;
        }
        if (lag == 0) {
            threshold = sum * 0.5L;
            state = Search::waiting;
        }
        previous = sum;
    }
    return static_cast<double>(sampleRate) / period;
}

}  // namespace processing
