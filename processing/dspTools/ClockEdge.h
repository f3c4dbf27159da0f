#pragma once
// A one-bit edge detector: remembers the last level it was given and tells whether a new level
// keeps it, rises or falls. The envelope uses one for its gate and one for the end of a stage.

#include <cstdint>

#include <boost/serialization/access.hpp>

namespace processing {

class ClockEdge {
public:
    static constexpr std::int32_t kNoChange = 0;
    static constexpr std::int32_t kRising = 1;
    static constexpr std::int32_t kFalling = 2;

    /// kNoChange when `level` equals the stored one; otherwise stores it and returns kRising or kFalling.
    std::int32_t update(bool level) noexcept
    {
        if (level == m_level)
            return kNoChange;
        m_level = level;
        return level ? kRising : kFalling;
    }
    bool getLevel() const noexcept { return m_level; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar & m_level;
    }

private:
    bool m_level = false;
};

}  // namespace processing
