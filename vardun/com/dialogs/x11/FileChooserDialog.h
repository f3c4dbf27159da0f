#pragma once
// Our folder chooser and open and save file choosers: the title above, the path field, the list of
// the current folder's entries, "OK" and "Cancel". Typing edits the path; Up and Down select an
// entry; a double click or Return on a folder enters it; Return or OK answers (see FileChooserModel).

#include <string>

#include "vardun/com/dialogs/x11/DialogWindow.h"
#include "vardun/com/dialogs/x11/FileChooserModel.h"
#include "vardun/com/dialogs/x11/TextField.h"

namespace vardun::com::x11 {

class FileChooserDialog : public DialogWindow {
public:
    FileChooserDialog(FileChooserModel::Mode mode, const std::string& title, const std::string& folder);

    /// The chosen path, or empty when cancelled or when no chooser can be shown.
    std::string show();

protected:
    void paint(cairo_t* cr) override;
    void onKey(const DialogKey& key) override;
    void onButton(int x, int y, int button, bool doubleClick) override;

private:
    void syncField();
    void tryAccept();
    int visibleRows() const;
    void keepSelectionVisible();

    std::string m_title;
    FileChooserModel m_model;
    TextField m_field;
    std::string m_answer;
    int m_firstRow = 0;
    Rect m_fieldRect, m_listRect, m_ok, m_cancel;
};

}  // namespace vardun::com::x11
