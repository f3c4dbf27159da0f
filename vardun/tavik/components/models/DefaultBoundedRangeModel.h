#pragma once
// A value inside a range: value, extent (a window starting at the value), minimum and maximum, plus a
// flag that a gesture is still moving the value. Every setter clamps to keep
// minimum <= value <= value + extent <= maximum and sends one ChangedEvent when something changed.
// Values that are not finite are refused: a setter handed NaN or an infinity keeps the state and
// sends nothing; the constructor throws. Window thread only; a listener's exception reaches the
// setter's caller.

#include "vardun/com/events/ChangedEvent.h"
#include "vardun/com/events/EventSender.h"

namespace vardun::tavik::components {

class DefaultBoundedRangeModel
    : public vardun::com::events::EventSender<vardun::com::events::ChangedEvent<DefaultBoundedRangeModel>> {
public:
    using ChangeEvent = vardun::com::events::ChangedEvent<DefaultBoundedRangeModel>;
    using ChangeSender = vardun::com::events::EventSender<ChangeEvent>;

    /// Value 0, extent 0, range 0 .. 100, not adjusting.
    DefaultBoundedRangeModel() = default;
    /// Stores the four numbers when they already meet the invariant; otherwise throws
    /// IllegalArgumentException "invalid range properties".
    DefaultBoundedRangeModel(double value, double extent, double minimum, double maximum);
    ~DefaultBoundedRangeModel() override = default;

    double getValue() const { return m_value; }
    double getExtent() const { return m_extent; }
    double getMinimum() const { return m_minimum; }
    double getMaximum() const { return m_maximum; }
    bool getValueIsAdjusting() const { return m_valueIsAdjusting; }

    void setRangeProperties(double value, double extent, double minimum, double maximum, bool adjusting);
    void setValue(double value);
    void setExtent(double extent);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setValueIsAdjusting(bool adjusting);

    boost::signals2::connection addChangeListener(ChangeSender::Listener listener)
    {
        return ChangeSender::addEventListener(std::move(listener));
    }

private:
    double m_value = 0;
    double m_extent = 0;
    double m_minimum = 0;
    double m_maximum = 100;
    bool m_valueIsAdjusting = false;
};

}  // namespace vardun::tavik::components
