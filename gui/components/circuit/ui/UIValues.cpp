#include "gui/components/circuit/ui/UIValues.h"

#include "vardun/tavik/components/ui/CachedUIProperty.h"

namespace kel::gui::components::ui {

using vardun::tavik::ColorRGBA;
using vardun::tavik::components::ui::CachedUIProperty;

#define KEL_CACHED_READER(NAME, TYPE, KEY)                \
    const TYPE& NAME(const TYPE& defaultValue)            \
    {                                                     \
        static CachedUIProperty<TYPE> s_value(KEY);       \
        return s_value.get(defaultValue);                 \
    }

KEL_CACHED_READER(getProcessorRadius, double, "Processor.radius")
KEL_CACHED_READER(getStdKnobRadius, double, "StdKnob.radius")
KEL_CACHED_READER(getEntryRadius, double, "Entry.radius")
KEL_CACHED_READER(getProcessorInputRadius, double, "ProcessorInput.radius")
KEL_CACHED_READER(getProcessorOutputRadius, double, "ProcessorOutput.radius")
KEL_CACHED_READER(getConnectionHitDistance, vardun::tavik::Coordinate, "KelConnection.hitDistance")
KEL_CACHED_READER(getKnobRange, double, "Knob.range")
KEL_CACHED_READER(getKnobMode, std::string, "Knob.mode")
KEL_CACHED_READER(getKnobWheelIncrement, double, "Knob.wheelIncrement")
KEL_CACHED_READER(getStdKnobCorona01Color, ColorRGBA, "KelStdKnobCorona01.color")
KEL_CACHED_READER(getStdKnobCorona02Color, ColorRGBA, "KelStdKnobCorona02.color")
KEL_CACHED_READER(getNodeCoronaColor, ColorRGBA, "KelNodeCorona.color")

#undef KEL_CACHED_READER

}  // namespace kel::gui::components::ui
