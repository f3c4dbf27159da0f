/*
 * Passes with a halving butterfly span leave the spectrum in bit-reversed order; a last loop of
 * swaps then puts it in index order.
 */
#include "processing/dspTools/Fft.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace kel::processing {

void fft(float* re, float* im, std::size_t n)
{
    if (n == 0)
        return;
    // 1 & 0 is 0, so the bit test alone would let 1 through.
    if (n == 1 || (n & (n - 1)) != 0)
        throw std::runtime_error("fft numsamples(" + std::to_string(n) + ") != power of 2");
    constexpr float kPi = 3.1415927f;
    for (std::size_t m = n / 2; m >= 1; m /= 2) {
        const float step = kPi / static_cast<float>(m);
        for (std::size_t k = 0; k < n; k += 2 * m) {
            for (std::size_t j = 0; j < m; ++j) {
                const std::size_t p = k + j;
                const std::size_t q = p + m;
                const float dRe = re[p] - re[q];
                const float dIm = im[p] - im[q];
                re[p] += re[q];
                im[p] += im[q];
                if (j == 0) {
                    re[q] = dRe;
                    im[q] = dIm;
                } else {
                    const float angle = static_cast<float>(j) * step;
                    const float c = std::cos(angle);
                    const float s = std::sin(angle);
                    re[q] = c * dRe + s * dIm;
                    im[q] = c * dIm - s * dRe;
                }
            }
        }
    }
    // b is a with its bits reversed; swapping only when a is below b exchanges each pair once: for
    // n = 8, 1 with 4 and 3 with 6.
    std::size_t b = 0;
    for (std::size_t a = 0; a + 2 < n; ++a) {
        if (a < b) {
            std::swap(re[a], re[b]);
            std::swap(im[a], im[b]);
        }
        // Adds 1 at the top bit and carries downwards: for n = 8, b = 6 drops 4 and 2, then gains
        // 1.
        std::size_t h = n / 2;
        while (h <= b) {
            b -= h;
            h /= 2;
        }
        b += h;
    }
}

}  // namespace kel::processing
