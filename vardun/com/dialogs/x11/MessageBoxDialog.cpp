/*
 * Shows a message and reports which button ended it. `layout` does the measuring: it wraps the
 * text, sizes the box around text, icon and buttons, and places the buttons. Painting and clicks
 * both work from that stored result, so what is drawn is also what can be hit. A button's index
 * ties together its rectangle, its label, the focus and its answer, which `answerOf` derives.
 */
#include "vardun/com/dialogs/x11/MessageBoxDialog.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace vardun::com::x11 {

namespace {

constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kLineHeight = 16;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 8;
constexpr double kMaxTextWidth = 420;
constexpr double kPi = 3.14159265358979323846;

// Breaks each paragraph of the text into lines no wider than the limit (a longer word stands alone).
std::vector<std::string> wrap(cairo_t* cr, const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream paragraphs(text);
    std::string paragraph;
    // An empty paragraph still gives a blank line, so "a\n\nb" makes three lines. Splitting into
    // words reduces runs of spaces to one and drops indentation.
    while (std::getline(paragraphs, paragraph)) {
        std::istringstream words(paragraph);
        std::string word, line;
        while (words >> word) {
            const auto candidate = line.empty() ? word : line + " " + word;
            // The check for an empty line keeps a too wide first word from pushing a blank line
            // ahead of itself.
            if (!line.empty() && DialogWindow::textWidth(cr, candidate) > kMaxTextWidth) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        lines.push_back(line);
    }
    // Empty text still gets one line, so the box keeps a text row.
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

void paintQuestionIcon(cairo_t* cr, const Rect& r)
{
    cairo_arc(cr, r.x + r.width / 2.0, r.y + r.height / 2.0, r.width / 2.0 - 1, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 0.2, 0.45, 0.85);
    cairo_fill(cr);
    // Face and size stay set on a cairo context until restored; saving them keeps the large bold
    // font away from the message lines painted next.
    cairo_save(cr);
    cairo_set_font_size(cr, 22);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    const double w = DialogWindow::textWidth(cr, "?");
    DialogWindow::drawText(cr, "?", r.x + (r.width - w) / 2, r.y + r.height / 2.0 + 8, 1, 1, 1);
    cairo_restore(cr);
}

void paintWarningIcon(cairo_t* cr, const Rect& r)
{
    cairo_move_to(cr, r.x + r.width / 2.0, r.y + 1);
    cairo_line_to(cr, r.x + r.width - 1, r.y + r.height - 2);
    cairo_line_to(cr, r.x + 1, r.y + r.height - 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.98, 0.75, 0.15);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_set_font_size(cr, 20);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    const double w = DialogWindow::textWidth(cr, "!");
    DialogWindow::drawText(cr, "!", r.x + (r.width - w) / 2, r.y + r.height - 6);
    cairo_restore(cr);
}

}  // namespace

MessageBoxDialog::Layout MessageBoxDialog::layout(const std::string& text, int kind)
{
    // A one-pixel surface is enough, as nothing is drawn on it. The constructor calls this before
    // the window object exists, so `measuringContext` cannot be used here.
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    auto* cr = cairo_create(surface);
    // Widths hold for one face and size, so this has to match the font the lines are painted in,
    // or the text may not fit the box.
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
    Layout result;
    result.lines = wrap(cr, text);
    double textWidth = 0;
    for (const auto& line : result.lines)
        textWidth = std::max(textWidth, DialogWindow::textWidth(cr, line));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    const bool hasIcon = kind == 1 || kind == 2;
    const int iconSpace = hasIcon ? kIconSize + kMargin : 0;
    const int buttons = kind == 1 ? 2 : 1;
    const int buttonsWidth = buttons * kButtonWidth + (buttons - 1) * kButtonGap;
    const int textHeight = int(result.lines.size()) * kLineHeight;
    // The widest need wins: a question with 100 pixels of text needs 32 + 48 + 100 = 180 for the
    // text and 32 + 158 = 190 for the buttons, so the minimum of 240 applies. The measured width
    // counts rather than the wrap limit, so an overlong word widens the box.
    result.width = std::max({240, 2 * kMargin + iconSpace + int(std::ceil(textWidth)), 2 * kMargin + buttonsWidth});
    const int bodyHeight = std::max(textHeight, hasIcon ? kIconSize : 0);
    // A question with one line is as tall as its icon plus the rest: 16 + 32 + 16 + 23 + 16 = 103.
    result.height = kMargin + bodyHeight + kMargin + kButtonHeight + kMargin;
    if (hasIcon)
        result.icon = {kMargin, kMargin, kIconSize, kIconSize};
    // The row of buttons is centred as a block: at width 240 two buttons start at 41 and 124.
    int x = (result.width - buttonsWidth) / 2;
    const int y = result.height - kMargin - kButtonHeight;
    for (int i = 0; i < buttons; ++i, x += kButtonWidth + kButtonGap)
        result.buttons.push_back({x, y, kButtonWidth, kButtonHeight});
    return result;
}

MessageBoxDialog::MessageBoxDialog(const std::string& caption, const std::string& text, int kind)
    : DialogWindow(caption, layout(text, kind).width, layout(text, kind).height), m_kind(kind), m_layout(layout(text, kind))
{
    // There must be as many labels as `layout` makes buttons, because `paint` indexes both with
    // the same number.
    m_labels = kind == 1 ? std::vector<std::string>{"Yes", "No"} : std::vector<std::string>{"OK"};
    setCancelResult(0);
}

int MessageBoxDialog::show()
{
    return run(0);
}

int MessageBoxDialog::answerOf(std::size_t button) const
{
    // Yes (index 0) gives 1 and No (index 1) gives 2, which leaves 0 for closing a question
    // without an answer. For the other kinds, OK and closing give the same 0.
    return m_kind == 1 ? int(button) + 1 : 0;
}

void MessageBoxDialog::paint(cairo_t* cr)
{
    if (m_kind == 1)
        paintQuestionIcon(cr, m_layout.icon);
    else if (m_kind == 2)
        paintWarningIcon(cr, m_layout.icon);
    // An icon rectangle left at zero width means no icon, so the text starts at 16 instead of 64.
    const int textX = kMargin + (m_layout.icon.width > 0 ? kIconSize + kMargin : 0);
    int baseline = kMargin + 12;
    for (const auto& line : m_layout.lines) {
        drawText(cr, line, textX, baseline);
        baseline += kLineHeight;
    }
    for (std::size_t i = 0; i < m_layout.buttons.size(); ++i)
        drawButton(cr, m_layout.buttons[i], m_labels[i], i == m_focus, i == 0);
}

void MessageBoxDialog::onKey(const DialogKey& key)
{
    switch (key.keysym) {
    case XK_Return:
    case XK_KP_Enter:
    case XK_space:
        finish(answerOf(m_focus));
        return;
    case XK_Escape:
        finish(0);
        return;
    case XK_Tab:
    case XK_Right:
    case XK_Left:
    case XK_ISO_Left_Tab:
        // With at most two buttons a step forward equals a step back, so all four keys share it; a
        // third button would need a separate backward step. A single button keeps the focus at 0.
        m_focus = (m_focus + 1) % m_layout.buttons.size();
        return;
    case XK_y:
    case XK_Y:
        if (m_kind == 1)
            finish(1);
        return;
    case XK_n:
    case XK_N:
        if (m_kind == 1)
            finish(2);
        return;
    default:
        return;
    }
}

void MessageBoxDialog::onButton(int x, int y, int button, bool)
{
    if (button != 1)
        return;
    // A click between or beside the buttons matches none and leaves the box open.
    for (std::size_t i = 0; i < m_layout.buttons.size(); ++i) {
        if (m_layout.buttons[i].contains(x, y)) {
            finish(answerOf(i));
            return;
        }
    }
}

}  // namespace vardun::com::x11
