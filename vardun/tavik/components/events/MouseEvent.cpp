/*
 * Builds mouse events and renders them as text. The constructor given a source works out the
 * screen location once, and the text methods only read the stored fields.
 */
#include "vardun/tavik/components/events/MouseEvent.h"

#include <sstream>

#include "vardun/tavik/components/AComponent.h"

namespace vardun::tavik::components::events {

namespace {

// Indexed by bit position, so the order must follow the MouseEventType values: 32 is bit 5 and
// finds entry 5, TAVIK_MOUSE_PRESSED.
const char* const kTypeNames[] = {"TAVIK_MOUSE_CLICKED", "TAVIK_MOUSE_DRAGGED", "TAVIK_MOUSE_ENTERED",
                                  "TAVIK_MOUSE_EXITED",  "TAVIK_MOUSE_MOVED",   "TAVIK_MOUSE_PRESSED",
                                  "TAVIK_MOUSE_RELEASED", "TAVIK_MOUSE_WHEEL"};

}  // namespace

MouseEvent::MouseEvent(const Point2D& location, int buttons, int type)
    : m_location(location), m_buttons(buttons), m_type(type)
{
}

MouseEvent::MouseEvent(ComponentPtr source, const Point2D& location, int buttons, int type)
    : m_source(std::move(source)), m_location(location), m_buttons(buttons), m_type(type)
{
    // Tests the member because the parameter has been moved from. A later setLocation does not
    // repeat this conversion.
    if (m_source)
        m_locationOnScreen = m_source->convertPointToScreen(location);
}

std::string MouseEvent::paramString() const
{
    std::ostringstream text;
    text << (m_source ? m_source->getName() : std::string("no source")) << ", ";
    text << "Point2D(" << m_location.x << ", " << m_location.y << "), ";
    if (m_type == 0)
        text << "UNKNOWN_EVENT";
    // Several set bits print their names in rising order without a separator; bits above 7 print
    // nothing.
    for (int bit = 0; bit < 8; ++bit)
        if (m_type & (1 << bit))
            text << kTypeNames[bit];
    text << ", " << m_buttons << ", " << m_wheelRotation;
    return text.str();
}

std::string MouseEvent::toString() const
{
    return "MouseEvent(" + paramString() + ")";
}

}  // namespace vardun::tavik::components::events
