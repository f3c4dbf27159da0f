#pragma once
// An in-place, unscaled discrete Fourier transform of a power-of-two count of complex values in
// single precision (decimation in frequency, then the bit-reversal reordering): afterwards re[k] and
// im[k] hold X[k] = sum over j of (re[j] + i im[j]) e^(-2 pi i j k / n). Script plug-ins offer it to
// their scripts. Allocates nothing; any thread.

#include <cstddef>

namespace kel::processing {

/// Nothing for n = 0; std::runtime_error "fft numsamples(<n>) != power of 2" for 1 and for a count
/// that is not a power of two, before anything is changed.
void fft(float* re, float* im, std::size_t n);

}  // namespace kel::processing
