#pragma once
// Our message box: a caption, the text wrapped to lines, an icon for questions and warnings, and the
// buttons of its kind (0 plain: OK; 1 question: Yes and No; 2 warning: OK).
// Keys: Return presses the focused button, Tab and the arrows move the focus, Y and N answer a
// question, Escape and the close button answer "none".

#include <string>
#include <vector>

#include "vardun/com/dialogs/x11/DialogWindow.h"

namespace vardun::com::x11 {

class MessageBoxDialog : public DialogWindow {
public:
    struct Layout {
        int width = 0;
        int height = 0;
        std::vector<std::string> lines;
        Rect icon;
        std::vector<Rect> buttons;
    };
    /// Where everything goes; the dialog and tests that click its buttons share it.
    static Layout layout(const std::string& text, int kind);

    MessageBoxDialog(const std::string& caption, const std::string& text, int kind);

    /// Shows the box: 1 for Yes, 2 for No, 0 for OK, for "none" and when no box can be shown.
    int show();

protected:
    void paint(cairo_t* cr) override;
    void onKey(const DialogKey& key) override;
    void onButton(int x, int y, int button, bool doubleClick) override;

private:
    int answerOf(std::size_t button) const;

    int m_kind;
    Layout m_layout;
    std::vector<std::string> m_labels;
    std::size_t m_focus = 0;
};

}  // namespace vardun::com::x11
