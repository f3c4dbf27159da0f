/*
 * Asks for one line of text, with the focus moving between the field and two buttons. `layout`
 * turns dialog units into pixels once for the window size and once for the stored rectangles,
 * which painting and clicks then share. Keys and clicks end the loop with 0 for OK or 1 for
 * cancel. `entered()` reads the field directly, so it holds edited text after a cancel too and
 * callers must check the result of `show` first.
 */
#include "vardun/com/dialogs/x11/InputDialog.h"

#include <X11/keysym.h>

namespace vardun::com::x11 {

namespace {

// The system's MulDiv: the product over the divisor, halves rounded up.
int scale(int units, int base, int divisor)
{
    // Adding half the divisor before dividing does the rounding: 313 units at base 6 over 4 are
    // 469.5, and (3756 + 4) / 8 gives 470. This holds for units that are not negative.
    return (units * base * 2 + divisor) / (divisor * 2);
}

Rect dialogRect(int x, int y, int w, int h, int unitX, int unitY)
{
    return {scale(x, unitX, 4), scale(y, unitY, 8), scale(w, unitX, 4), scale(h, unitY, 8)};
}

}  // namespace

InputDialog::Layout InputDialog::layout(int unitX, int unitY)
{
    return {dialogRect(0, 0, 313, 69, unitX, unitY), dialogRect(7, 7, 299, 14, unitX, unitY),
            dialogRect(101, 48, 50, 14, unitX, unitY), dialogRect(163, 48, 50, 14, unitX, unitY)};
}

// The base class is built before `m_layout`, so its size has to come from the static `layout`.
InputDialog::InputDialog(const std::string& caption, const std::string& text)
    : DialogWindow(caption, layout().client.width, layout().client.height), m_layout(layout()), m_field(text)
{
    setCancelResult(1);
}

int InputDialog::show()
{
    return run(-1);
}

void InputDialog::paint(cairo_t* cr)
{
    m_field.paint(cr, m_layout.edit, m_focus == kEdit);
    drawButton(cr, m_layout.ok, "OK", m_focus == kOk, m_focus != kCancel);
    drawButton(cr, m_layout.cancel, "Abbrechen", m_focus == kCancel, m_focus == kCancel);
}

void InputDialog::onKey(const DialogKey& key)
{
    switch (key.keysym) {
    case XK_Return:
    case XK_KP_Enter:
        finish(m_focus == kCancel ? 1 : 0);
        return;
    case XK_Escape:
        finish(1);
        return;
    case XK_Tab:
        m_focus = static_cast<Focus>((m_focus + 1) % 3);
        return;
    case XK_ISO_Left_Tab:
        // Two steps forward in a ring of three are one step back, without a negative remainder:
        // from the field (0) to cancel (2).
        m_focus = static_cast<Focus>((m_focus + 2) % 3);
        return;
    case XK_space:
        if (m_focus != kEdit) {
            finish(m_focus == kCancel ? 1 : 0);
            return;
        }
        // In the field a space is text, so it goes on to the field below.
        break;
    default:
        break;
    }
    if (m_focus == kEdit)
        m_field.onKey(key);
}

void InputDialog::onButton(int x, int y, int button, bool)
{
    if (button != 1)
        return;
    if (m_layout.ok.contains(x, y))
        finish(0);
    else if (m_layout.cancel.contains(x, y))
        finish(1);
    else if (m_layout.edit.contains(x, y))
        m_focus = kEdit;
}

}  // namespace vardun::com::x11
