#pragma once
// One place for the mouse listeners' switch over the event type: a listener names the member
// function that hears each type it uses; the other types are ignored. Window thread only.

#include "vardun/tavik/components/events/MouseEvent.h"

namespace kel::gui::components::ui::detail {

template <class Listener>
struct MouseHandlers {
    using Handler = void (Listener::*)(const vardun::tavik::components::events::MouseEvent&);
    Handler pressed = nullptr;
    Handler released = nullptr;
    Handler entered = nullptr;
    Handler exited = nullptr;
    Handler clicked = nullptr;
    Handler moved = nullptr;
    Handler dragged = nullptr;
};

/// Calls the listener's handler for the event's type (virtual handlers stay virtual).
template <class Listener>
void dispatchMouseEvent(Listener& listener, const MouseHandlers<Listener>& handlers,
                        const vardun::tavik::components::events::MouseEvent& event)
{
    namespace mouse = vardun::tavik::components::events;
    typename MouseHandlers<Listener>::Handler handler = nullptr;
    switch (event.getType()) {
    case mouse::TAVIK_MOUSE_PRESSED:
        handler = handlers.pressed;
        break;
    case mouse::TAVIK_MOUSE_RELEASED:
        handler = handlers.released;
        break;
    case mouse::TAVIK_MOUSE_ENTERED:
        handler = handlers.entered;
        break;
    case mouse::TAVIK_MOUSE_EXITED:
        handler = handlers.exited;
        break;
    case mouse::TAVIK_MOUSE_CLICKED:
        handler = handlers.clicked;
        break;
    case mouse::TAVIK_MOUSE_MOVED:
        handler = handlers.moved;
        break;
    case mouse::TAVIK_MOUSE_DRAGGED:
        handler = handlers.dragged;
        break;
    default:
        break;
    }
    if (handler)
        (listener.*handler)(event);
}

}  // namespace kel::gui::components::ui::detail
