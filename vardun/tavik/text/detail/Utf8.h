#pragma once
// Text on its way to cairo: cairo refuses text that is not valid UTF-8 and then stays in an error
// state, so such text is repaired first.

#include <string>

namespace vardun::tavik::detail {

/// The text itself when it is valid UTF-8; otherwise every byte that does not start a valid UTF-8
/// sequence is taken as a Latin-1 character (so "caf\xe9" becomes "café").
std::string toValidUtf8(const std::string& text);

}  // namespace vardun::tavik::detail
