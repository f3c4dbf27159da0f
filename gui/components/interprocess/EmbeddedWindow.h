#pragma once
// The bridge's editor window as the X server shows it: the window nested in the plug-in side's
// editor frame, and that frame (another client's top-level window) around it. The window session's
// geometry, visibility and title requests act here, through the toolkit's own connection, and its
// queries read the server's state rather than anything kept in this process: the frame may have been
// moved by its window manager, sized by the plug-in side or titled by anyone.
//
// A frame that is gone reads as empty and takes nothing; the X error is logged by the scope, never
// raised. Every operation syncs with the server before it returns, so that a peer that asks the server
// next sees its effect. Bridge window thread only (the toolkit's connection is that thread's).

#include <string>

#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/geometry/Point2D.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace kel::gui::components::interprocess {

class EmbeddedWindow {
public:
    /// `nested`: our window inside `frame`, the plug-in side's editor frame (X11 ids).
    EmbeddedWindow(unsigned long nested, unsigned long frame) noexcept : m_nested(nested), m_frame(frame) {}

    /// The nested window's area on the screen: its origin relative to the root window, its size.
    vardun::tavik::Rectangle getBounds() const;
    /// The frame's area on the screen, the same way.
    vardun::tavik::Rectangle getFrameBounds() const;
    /// Moves the frame so that the window's area starts at `bounds`' origin, and gives both its size.
    void setBounds(const vardun::tavik::Rectangle& bounds) const;
    /// Frame and window take `size`; the place stays.
    void setSize(const vardun::tavik::Dimension& size) const;
    /// The frame moves so that the window's area starts at `location`; the size stays.
    void setLocation(const vardun::tavik::Point2D& location) const;
    /// The nested window takes the frame's present size (after the frame was sized on its side).
    void followFrame() const;
    /// Whether the nested window is mapped: shown, or inside a frame that is itself unmapped
    /// (iconified). False once it is gone.
    bool isMapped() const;
    /// The frame's title (WM_NAME and _NET_WM_NAME), as a top-level window's title is shown.
    void setTitle(const std::string& title) const;
    /// The frame's _NET_WM_NAME, else its WM_NAME; empty when it has neither or is gone.
    std::string getTitle() const;

private:
    /// Frame and nested window sized to `width` x `height` (whole pixels within 1..16384), and with
    /// `move` the frame placed so that the window's area starts at (`x`, `y`) on the screen; a frame of
    /// fixed size (equal least and largest size hints) has its hints follow first, or a window
    /// manager would keep the old size.
    void resize(unsigned width, unsigned height, bool move, int x, int y) const;

    unsigned long m_nested;
    unsigned long m_frame;
};

}  // namespace kel::gui::components::interprocess
