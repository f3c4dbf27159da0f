#pragma once
// A class id in its text form: 32 upper-case hexadecimal digits, the id's 16 bytes in order.

#include <optional>
#include <string>

#include "platform/vst3/Vst3Base.h"

namespace platform::vst3 {

struct Fuid {
    TUID bytes{};

    std::string toString() const;
    /// The id of a text of exactly 32 hexadecimal digits (either case); none for anything else.
    static std::optional<Fuid> fromString(const std::string& text);
    bool isValid() const noexcept;
};

}  // namespace platform::vst3
