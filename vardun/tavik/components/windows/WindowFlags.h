#pragma once
// The flag word of a native window: how it is framed, whether it is nested in a host window, painted
// by the toolkit, kept on top, and whether its destruction ends the loop.

namespace vardun::tavik::components {

class WindowFlags {
public:
    static constexpr int WND_FRAMED = 1;
    static constexpr int WND_RESIZEABLE = 2;
    static constexpr int WND_NESTED = 4;
    static constexpr int WND_NO_PAINT = 8;
    static constexpr int WND_NO_SYSTEM_MENU = 16;
    static constexpr int WND_ALWAYS_ON_TOP = 32;
    static constexpr int WND_EXIT_ON_CLOSE = 128;

    void setFlag(int flag, bool on) noexcept { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    void setFlags(int flags) noexcept { m_flags = flags; }
    /// True when every bit of `flag` is set.
    bool testFlag(int flag) const noexcept { return (m_flags & flag) == flag; }
    int getFlags() const noexcept { return m_flags; }

private:
    int m_flags = 0;
};

}  // namespace vardun::tavik::components
