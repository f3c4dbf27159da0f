#pragma once
// A scroll bar is its own range model: a container (its arrow buttons are children) whose second base
// is the model class. The orientation is set by a derived constructor; the increments never change
// after construction. Enabling or disabling the bar does the same to its children.

#include <cstdint>

#include "vardun/tavik/components/AContainer.h"

namespace vardun::tavik::components {

struct ScrollbarConstants {
    static constexpr std::int32_t HORIZONTAL = 0;
    static constexpr std::int32_t VERTICAL = 1;
};

template <class Model>
class AScrollbar : public AContainer, public Model, public ScrollbarConstants {
public:
    static constexpr const char* kUnitIncrementProperty = "unitIncrement";
    static constexpr const char* kBlockIncrementProperty = "blockIncrement";

    ~AScrollbar() override = default;

    void setEnabled(bool enabled) override
    {
        AContainer::setEnabled(enabled);
        for (const auto& child : getComponents())
            if (const auto component = child.get())
                component->setEnabled(enabled);
    }

    std::int32_t getOrientation() const { return m_orientation; }
    Coordinate getUnitIncrement() const { return m_unitIncrement; }
    Coordinate getBlockIncrement() const { return m_blockIncrement; }

protected:
    AScrollbar() = default;

    std::int32_t m_orientation = 2;
    Coordinate m_unitIncrement = 0;
    Coordinate m_blockIncrement = 0;
};

}  // namespace vardun::tavik::components
