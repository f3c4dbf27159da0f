/*
 * Edits and draws one line of UTF-8 text. onKey turns a key into a cursor move, an erasure or a
 * call of insert, and paint later derives the scroll offset from wherever the cursor ended up. The
 * cursor is a byte offset between 0 and the text's size, and arrow and delete keys move it by
 * whole characters through previousCharacter and nextCharacter. The selection is a single flag, so
 * an edit made while it is set acts on the entire text.
 */
#include "vardun/com/dialogs/x11/TextField.h"

#include <X11/keysym.h>

#include <algorithm>

namespace vardun::com::x11 {

namespace {
bool isContinuation(char c)
{
    // Bytes after the first of a UTF-8 character have the form 10xxxxxx: in C3 A9, A9 masks to 80
    // and continues, while C3 masks to C0 and starts a character.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

void TextField::setText(std::string text)
{
    m_text = std::move(text);
    m_cursor = m_text.size();
    m_allSelected = !m_text.empty();
    m_scroll = 0;
}

std::size_t TextField::previousCharacter(std::size_t at) const
{
    if (at == 0)
        return 0;
    --at;
    // With the bytes 61 C3 A9 and a start at 3, the step to 2 lands on A9, so the loop goes on to
    // 1, where the character begins.
    while (at > 0 && isContinuation(m_text[at]))
        --at;
    return at;
}

std::size_t TextField::nextCharacter(std::size_t at) const
{
    if (at >= m_text.size())
        return m_text.size();
    ++at;
    while (at < m_text.size() && isContinuation(m_text[at]))
        ++at;
    return at;
}

void TextField::insert(const std::string& text)
{
    // Inserted text replaces a selection. The cursor goes back to 0 with the clear because
    // std::string::insert throws for a position past the end.
    if (m_allSelected) {
        m_text.clear();
        m_cursor = 0;
        m_allSelected = false;
    }
    m_text.insert(m_cursor, text);
    m_cursor += text.size();
}

bool TextField::onKey(const DialogKey& key)
{
    const bool selected = m_allSelected;
    switch (key.keysym) {
    case XK_Left:
    case XK_KP_Left:
        // With a selection, Left goes to the start of the text and Right to its end instead of
        // stepping one character.
        m_cursor = selected ? 0 : previousCharacter(m_cursor);
        break;
    case XK_Right:
    case XK_KP_Right:
        m_cursor = selected ? m_text.size() : nextCharacter(m_cursor);
        break;
    case XK_Home:
    case XK_KP_Home:
        m_cursor = 0;
        break;
    case XK_End:
    case XK_KP_End:
        m_cursor = m_text.size();
        break;
    case XK_BackSpace:
        if (selected) {
            m_text.clear();
            m_cursor = 0;
        } else if (m_cursor > 0) {
            const auto from = previousCharacter(m_cursor);
            m_text.erase(from, m_cursor - from);
            m_cursor = from;
        }
        break;
    case XK_Delete:
    case XK_KP_Delete:
        if (selected) {
            m_text.clear();
            m_cursor = 0;
        } else {
            // At the end of the text nextCharacter returns the size, so the count is 0 and nothing
            // is erased.
            m_text.erase(m_cursor, nextCharacter(m_cursor) - m_cursor);
        }
        break;
    default:
        if (key.control && (key.keysym == XK_a || key.keysym == XK_A)) {
            m_allSelected = !m_text.empty();
            m_cursor = m_text.size();
            // Returns at once, since the shared exit below the switch would drop the selection
            // just made.
            return true;
        }
        if (key.text.empty() || key.control)
            return false;
        insert(key.text);
        return true;
    }
    m_allSelected = false;
    return true;
}

void TextField::paint(cairo_t* cr, const Rect& rect, bool focused)
{
    // The half-pixel inset centres the one-unit outline on pixels, which keeps it sharp.
    cairo_rectangle(cr, rect.x + 0.5, rect.y + 0.5, rect.width - 1, rect.height - 1);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, focused ? 0.2 : 0.5, focused ? 0.4 : 0.5, focused ? 0.8 : 0.5);
    cairo_stroke(cr);

    const double padding = 3;
    const double inner = rect.width - 2 * padding;
    const double cursorX = DialogWindow::textWidth(cr, m_text.substr(0, m_cursor));
    // For a width of 100, inner is 94: a cursor at 120 scrolls to 26. If it then moves to 20, left
    // of the view, 20 - 31.3 is negative and the scroll returns to 0.
    if (cursorX - m_scroll > inner)
        m_scroll = cursorX - inner;
    if (cursorX < m_scroll)
        m_scroll = std::max(0.0, cursorX - inner / 3);

    cairo_save(cr);
    cairo_rectangle(cr, rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2);
    cairo_clip(cr);
    const double x = rect.x + padding - m_scroll;
    const double baseline = rect.y + rect.height / 2.0 + DialogWindow::kFontSize * 0.35;
    if (m_allSelected) {
        cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
        cairo_rectangle(cr, x, rect.y + 3, DialogWindow::textWidth(cr, m_text), rect.height - 6);
        cairo_fill(cr);
        DialogWindow::drawText(cr, m_text, x, baseline, 1, 1, 1);
    } else {
        DialogWindow::drawText(cr, m_text, x, baseline);
    }
    if (focused) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, x + cursorX, rect.y + 4, 1, rect.height - 8);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

}  // namespace vardun::com::x11
