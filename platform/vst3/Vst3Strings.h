#pragma once
// The texts of the VST 3 interface: fixed UTF-16 fields (String128) turned into the UTF-8 texts the
// rest of the program uses, and back. A field is outside input: it may lack its terminating zero or
// hold unpaired surrogates.

#include <string>
#include <string_view>

#include "platform/vst3/Vst3Base.h"

namespace platform::vst3 {

/// The UTF-16 text of `text` (up to its first zero, at most `capacity` units) as UTF-8 of at most
/// `maxBytes` bytes, cut before the first character that does not fit whole. An unpaired surrogate
/// becomes U+FFFD.
std::string toUtf8(const char16* text, std::size_t capacity, std::size_t maxBytes = 127);

/// Writes `text` (UTF-8) into `field` of `capacity` units with its terminating zero, cut on a
/// character boundary. Invalid UTF-8 bytes become U+FFFD.
void toUtf16(std::string_view text, char16* field, std::size_t capacity);

/// A fixed 8-bit text field (up to its first zero, at most `capacity` bytes) as a string.
std::string fieldText(const char* field, std::size_t capacity);

}  // namespace platform::vst3
