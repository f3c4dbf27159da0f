/*
 * Lets the user choose a path by typing it or by picking it from a folder listing. The model holds
 * the folder, its entries and the selection; the dialog adds the scroll position `m_firstRow` and
 * the text field. Picking an entry changes the model first, then `syncField` copies the model's
 * path into the field. Typing changes the field alone, so `tryAccept` gives the model the field's
 * text, not the model's own path. `m_answer` is set before `finish(0)`, since `show` reads it once
 * the loop ends.
 */
#include "vardun/com/dialogs/x11/FileChooserDialog.h"

#include <X11/keysym.h>

#include <algorithm>

namespace vardun::com::x11 {

namespace {
constexpr int kWidth = 480;
constexpr int kHeight = 380;
constexpr int kMargin = 10;
constexpr int kRowHeight = 18;
}  // namespace

FileChooserDialog::FileChooserDialog(FileChooserModel::Mode mode, const std::string& title, const std::string& folder)
    : DialogWindow(title, kWidth, kHeight), m_title(title), m_model(mode, folder)
{
    // 0 means accepted, so the close button has to give another value; `show` turns anything but 0
    // into an empty path.
    setCancelResult(1);
    m_fieldRect = {kMargin, kMargin + 22, kWidth - 2 * kMargin, 23};
    m_listRect = {kMargin, m_fieldRect.y + m_fieldRect.height + 8, kWidth - 2 * kMargin, 0};
    m_ok = {kWidth - 2 * (75 + kMargin), kHeight - kMargin - 23, 75, 23};
    m_cancel = {kWidth - 75 - kMargin, kHeight - kMargin - 23, 75, 23};
    // Set last because the list fills the space left above the buttons: 347 - 10 - 63 = 274
    // pixels, room for 15 rows of 18.
    m_listRect.height = m_ok.y - 10 - m_listRect.y;
    syncField();
}

std::string FileChooserDialog::show()
{
    return run(1) == 0 ? m_answer : std::string();
}

void FileChooserDialog::syncField()
{
    m_field.setText(m_model.path());
}

int FileChooserDialog::visibleRows() const
{
    return std::max(1, (m_listRect.height - 2) / kRowHeight);
}

void FileChooserDialog::keepSelectionVisible()
{
    const int selected = m_model.selection();
    if (selected < 0)
        return;
    if (selected < m_firstRow)
        m_firstRow = selected;
    // Scrolls just far enough: with 15 rows shown from entry 0, selecting entry 15 makes entry 1
    // the first.
    if (selected >= m_firstRow + visibleRows())
        m_firstRow = selected - visibleRows() + 1;
}

void FileChooserDialog::tryAccept()
{
    // This must be a copy: `accept` may enter a folder, which changes the string that `folder()`
    // refers to.
    const auto before = m_model.folder();
    if (auto answer = m_model.accept(m_field.text())) {
        m_answer = *answer;
        finish(0);
        return;
    }
    // No answer but a new folder means the path was entered, so the list starts again at its top.
    // If the folder is the same, the typed text stays in the field.
    if (m_model.folder() != before) {
        m_firstRow = 0;
        syncField();
    }
}

void FileChooserDialog::paint(cairo_t* cr)
{
    drawText(cr, m_title, kMargin, kMargin + 12);
    m_field.paint(cr, m_fieldRect, true);

    // The half pixel centres the one-pixel outline on whole pixels, which keeps it sharp.
    cairo_rectangle(cr, m_listRect.x + 0.5, m_listRect.y + 0.5, m_listRect.width - 1, m_listRect.height - 1);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_save(cr);
    // Long names are cut off at the list's border; the restore after the loop lifts the clip for
    // the buttons.
    cairo_rectangle(cr, m_listRect.x + 1, m_listRect.y + 1, m_listRect.width - 2, m_listRect.height - 2);
    cairo_clip(cr);
    const auto& entries = m_model.entries();
    for (int row = 0; row < visibleRows() && m_firstRow + row < int(entries.size()); ++row) {
        const int index = m_firstRow + row;
        const double y = m_listRect.y + 1 + row * kRowHeight;
        const bool selected = index == m_model.selection();
        if (selected) {
            cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
            cairo_rectangle(cr, m_listRect.x + 1, y, m_listRect.width - 2, kRowHeight);
            cairo_fill(cr);
        }
        const auto& entry = entries[std::size_t(index)];
        if (entry.isFolder) {  // a small folder mark
            cairo_set_source_rgb(cr, 0.95, 0.75, 0.3);
            cairo_rectangle(cr, m_listRect.x + 6, y + 5, 12, 9);
            cairo_fill(cr);
        }
        const double shade = selected ? 1.0 : 0.0;
        drawText(cr, entry.name, m_listRect.x + 24, y + 13, shade, shade, shade);
    }
    cairo_restore(cr);
    drawButton(cr, m_ok, "OK", false, true);
    drawButton(cr, m_cancel, "Cancel", false, false);
}

void FileChooserDialog::onKey(const DialogKey& key)
{
    switch (key.keysym) {
    case XK_Escape:
        finish(1);
        return;
    case XK_Return:
    case XK_KP_Enter:
        tryAccept();
        return;
    case XK_Up:
    case XK_Down:
    case XK_Page_Up:
    case XK_Page_Down: {
        const int step = key.keysym == XK_Up ? -1 : key.keysym == XK_Down ? 1 : key.keysym == XK_Page_Up ? -visibleRows() : visibleRows();
        m_model.moveSelection(step);
        keepSelectionVisible();
        syncField();
        return;
    }
    default:
        m_field.onKey(key);
        return;
    }
}

void FileChooserDialog::onButton(int x, int y, int button, bool doubleClick)
{
    if (button == 4 || button == 5) {  // the wheel scrolls the list
        // The last first row that still fills the list: 40 entries with 15 rows give 25. A short
        // list gives 0, which keeps the clamp's bounds in order. The selection does not move with
        // the wheel.
        const int last = std::max(0, int(m_model.entries().size()) - visibleRows());
        m_firstRow = std::clamp(m_firstRow + (button == 4 ? -3 : 3), 0, last);
        return;
    }
    if (button != 1)
        return;
    if (m_ok.contains(x, y)) {
        tryAccept();
    } else if (m_cancel.contains(x, y)) {
        finish(1);
    } else if (m_listRect.contains(x, y)) {
        // The inverse of the row position in `paint`: with the list at 63, a click at y = 100
        // gives 36 / 18 = 2, the third row shown.
        const int index = m_firstRow + (y - m_listRect.y - 1) / kRowHeight;
        if (index >= int(m_model.entries().size()))
            return;
        if (doubleClick) {
            if (auto answer = m_model.activate(index)) {
                m_answer = *answer;
                finish(0);
                return;
            }
            m_firstRow = 0;
        } else {
            m_model.select(index);
        }
        syncField();
    }
}

}  // namespace vardun::com::x11
