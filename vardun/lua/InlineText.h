#pragma once
// A text argument of a bound method held inside the argument itself, never on the heap: methods
// that a script calls on the audio thread take their names this way. Up to kCapacity bytes; the
// binding refuses a longer text as it refuses a value of the wrong type.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace vardun::lua {

class InlineText {
public:
    static constexpr std::size_t kCapacity = 255;

    InlineText() noexcept { m_text[0] = '\0'; }
    explicit InlineText(std::string_view text) noexcept { assign(text); }

    /// False, leaving the text empty, when `text` is longer than kCapacity.
    bool assign(std::string_view text) noexcept
    {
        if (text.size() > kCapacity) {
            m_length = 0;
            m_text[0] = '\0';
            return false;
        }
        std::memcpy(m_text, text.data(), text.size());
        m_length = text.size();
        m_text[m_length] = '\0';
        return true;
    }

    const char* c_str() const noexcept { return m_text; }
    std::string_view view() const noexcept { return {m_text, m_length}; }
    std::string str() const { return std::string(m_text, m_length); }

private:
    char m_text[kCapacity + 1];
    std::size_t m_length = 0;
};

}  // namespace vardun::lua
