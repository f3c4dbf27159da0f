#pragma once
// The X server's pointer driven through XTest, as a person's mouse: moved to a screen point, its
// button pressed and released, and the top-level window it is over. For tests on an X server of
// their own (PrivateXServer): the pointer is the server's only one.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace corvane::test {

class XTestPointer {
public:
    explicit XTestPointer(Display* display) : m_display(display) {}

    void moveTo(int x, int y) const
    {
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
        XSync(m_display, False);
    }
    /// Button 1 is the left one.
    void button(bool down, unsigned int number = 1) const
    {
        XTestFakeButtonEvent(m_display, number, down ? True : False, CurrentTime);
        XSync(m_display, False);
    }
    /// The child of the root window under the pointer after moving there (0: none).
    unsigned long windowUnder(int x, int y) const
    {
        moveTo(x, y);
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned int mask = 0;
        XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask);
        return child;
    }

private:
    Display* m_display;
};

}  // namespace corvane::test
