#pragma once
// What the X server has of native windows, and real input through XTest, apart from the tests so that
// Xlib's macros stay out of them. Every call syncs with the server before it answers.

struct _XDisplay;

namespace widgets_test {

/// The top left corner (outside the border) of a native window on the screen; false when unknown.
bool serverWindowOrigin(_XDisplay* display, unsigned long id, int& x, int& y);
/// The size of a native window's inside (without its border); false when unknown.
bool serverWindowSize(_XDisplay* display, unsigned long id, int& width, int& height);
/// Whether the server shows the window (it and its ancestors are mapped).
bool serverWindowViewable(_XDisplay* display, unsigned long id);

/// Moves the server's pointer to the screen point; the top-level window under it afterwards (0: none).
unsigned long movePointer(_XDisplay* display, int x, int y);
/// Presses (down) or releases a pointer button: 1 left, 2 middle, 3 right.
void pointerButton(_XDisplay* display, unsigned button, bool down);

/// A mapped plain window of the test's own connection: a window that is not ours, as a host's is.
unsigned long createForeignWindow(_XDisplay* display, int x, int y, int width, int height);
void destroyForeignWindow(_XDisplay* display, unsigned long id);

}  // namespace widgets_test
