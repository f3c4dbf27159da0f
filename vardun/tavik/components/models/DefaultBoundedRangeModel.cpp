#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"

#include <algorithm>
#include <cmath>

#include "vardun/com/exceptions/Exception.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace vardun::tavik::components {

namespace {

bool allFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

DefaultBoundedRangeModel::DefaultBoundedRangeModel(double value, double extent, double minimum, double maximum)
{
    if (!allFinite({value, extent, minimum, maximum}) || !(maximum >= minimum) || !(value >= minimum) ||
        !(value + extent >= value) || !(value + extent <= maximum))
        VARDUN_THROW(vardun::com::exceptions::IllegalArgumentException, "invalid range properties");
    m_value = value;
    m_extent = extent;
    m_minimum = minimum;
    m_maximum = maximum;
}

void DefaultBoundedRangeModel::setRangeProperties(double value, double extent, double minimum, double maximum,
                                                  bool adjusting)
{
    if (!allFinite({value, extent, minimum, maximum}))
        return;
    if (maximum < minimum)
        minimum = maximum;
    if (value > maximum)
        maximum = value;
    if (value < minimum)
        minimum = value;
    if (value + extent > maximum)
        extent = maximum - value;
    if (extent < 0)
        extent = 0;
    if (value == m_value && extent == m_extent && minimum == m_minimum && maximum == m_maximum &&
        adjusting == m_valueIsAdjusting)
        return;
    m_value = value;
    m_extent = extent;
    m_minimum = minimum;
    m_maximum = maximum;
    m_valueIsAdjusting = adjusting;
    // The event names the model without owning it.
    ChangeSender::fireEvent(static_cast<void*>(this),
                            ChangeEvent(std::shared_ptr<DefaultBoundedRangeModel>(std::shared_ptr<void>(), this)));
}

void DefaultBoundedRangeModel::setValue(double value)
{
    if (!std::isfinite(value))
        return;
    value = std::min(value, 2147483647.0 - m_extent);
    value = std::max(value, m_minimum);
    if (value + m_extent > m_maximum)
        value = m_maximum - m_extent;
    setRangeProperties(value, m_extent, m_minimum, m_maximum, m_valueIsAdjusting);
}

void DefaultBoundedRangeModel::setExtent(double extent)
{
    if (!std::isfinite(extent))
        return;
    extent = extent > 0 ? extent : 0;
    if (m_value + extent > m_maximum)
        extent = m_maximum - m_value;
    setRangeProperties(m_value, extent, m_minimum, m_maximum, m_valueIsAdjusting);
}

void DefaultBoundedRangeModel::setMinimum(double minimum)
{
    if (!std::isfinite(minimum))
        return;
    const double newMaximum = std::max(minimum, m_maximum);
    const double newValue = std::max(minimum, m_value);
    const double newExtent = std::min(newMaximum - newValue, m_extent);
    setRangeProperties(newValue, newExtent, minimum, newMaximum, m_valueIsAdjusting);
}

void DefaultBoundedRangeModel::setMaximum(double maximum)
{
    if (!std::isfinite(maximum))
        return;
    const double newMinimum = std::min(maximum, m_minimum);
    const double newExtent = std::min(maximum - newMinimum, m_extent);
    const double newValue = std::min(maximum - newExtent, m_value);
    setRangeProperties(newValue, newExtent, newMinimum, maximum, m_valueIsAdjusting);
}

void DefaultBoundedRangeModel::setValueIsAdjusting(bool adjusting)
{
    setRangeProperties(m_value, m_extent, m_minimum, m_maximum, adjusting);
}

}  // namespace vardun::tavik::components
