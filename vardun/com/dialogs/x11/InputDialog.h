#pragma once
// The text input dialog: a caption, one edit field holding the text, and the buttons "OK" (the
// default) and "Abbrechen". Its layout is given in dialog units of the dialog font (313 x 69 units,
// the field at 7,7 sized 299 x 14, the buttons at 101,48 and 163,48 sized 50 x 14) and mapped to
// pixels with that font's base units, as a dialog template is.
// Keys: Return presses the focused button (OK from the field), Escape cancels, Tab moves the focus.

#include <string>

#include "vardun/com/dialogs/x11/DialogWindow.h"
#include "vardun/com/dialogs/x11/TextField.h"

namespace vardun::com::x11 {

class InputDialog : public DialogWindow {
public:
    struct Layout {
        Rect client;
        Rect edit;
        Rect ok;
        Rect cancel;
    };
    /// The dialog's layout for a font whose base units are `unitX` x `unitY` pixels (6 x 13 for the
    /// dialog font at 8 points): x scaled by unitX / 4, y by unitY / 8, rounded as the system does.
    static Layout layout(int unitX = 6, int unitY = 13);

    InputDialog(const std::string& caption, const std::string& text);

    /// Shows the dialog: 0 with `entered()` set on OK; 1 on cancel; -1 when it cannot be shown.
    int show();
    const std::string& entered() const { return m_field.text(); }

protected:
    void paint(cairo_t* cr) override;
    void onKey(const DialogKey& key) override;
    void onButton(int x, int y, int button, bool doubleClick) override;

private:
    enum Focus { kEdit, kOk, kCancel };
    Layout m_layout;
    TextField m_field;
    Focus m_focus = kEdit;
};

}  // namespace vardun::com::x11
