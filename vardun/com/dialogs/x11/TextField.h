#pragma once
// The one-line text entry of our dialogs: the text, the cursor, a whole-text selection (the text
// starts selected, as a dialog's field does when it gets the focus) and the horizontal scrolling
// that keeps the cursor in view. Text is UTF-8; the cursor moves by characters.

#include <cairo.h>

#include <string>

#include "vardun/com/dialogs/x11/DialogWindow.h"

namespace vardun::com::x11 {

class TextField {
public:
    explicit TextField(std::string text = {}) : m_text(std::move(text)), m_cursor(m_text.size()), m_allSelected(!m_text.empty()) {}

    const std::string& text() const { return m_text; }
    /// Replaces the text; the cursor goes to its end and the whole text is selected.
    void setText(std::string text);
    std::size_t cursor() const { return m_cursor; }
    bool allSelected() const { return m_allSelected; }

    /// Editing keys (arrows, Home, End, BackSpace, Delete, Ctrl+A) and typed text; false for keys it
    /// does not take.
    bool onKey(const DialogKey& key);
    void insert(const std::string& text);

    /// Draws the field into `rect`, scrolled so the cursor shows.
    void paint(cairo_t* cr, const Rect& rect, bool focused);

private:
    std::size_t previousCharacter(std::size_t at) const;
    std::size_t nextCharacter(std::size_t at) const;

    std::string m_text;
    std::size_t m_cursor;
    bool m_allSelected;
    double m_scroll = 0;
};

}  // namespace vardun::com::x11
