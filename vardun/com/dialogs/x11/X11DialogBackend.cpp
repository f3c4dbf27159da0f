/*
 * Serves each request with a dialog object that lives for that one call: it is built, shown, and
 * its result handed back before it is destroyed.
 */
#include "vardun/com/dialogs/x11/X11DialogBackend.h"

#include <X11/Xlib.h>

#include "vardun/com/dialogs/x11/FileChooserDialog.h"
#include "vardun/com/dialogs/x11/InputDialog.h"
#include "vardun/com/dialogs/x11/MessageBoxDialog.h"
#include "vardun/com/dialogs/x11/detail/OpenDisplay.h"

namespace vardun::com::x11 {

int X11DialogBackend::messageBox(const std::string& caption, const std::string& text, int kind)
{
    return MessageBoxDialog(caption, text, kind).show();
}

std::string X11DialogBackend::selectDirectory(const std::string& title, const std::string& startFolder)
{
    return FileChooserDialog(FileChooserModel::Mode::kFolder, title, startFolder).show();
}

std::string X11DialogBackend::selectFile(const std::string& title, const std::string& initialFolder, bool save)
{
    return FileChooserDialog(save ? FileChooserModel::Mode::kSave : FileChooserModel::Mode::kOpen, title, initialFolder).show();
}

bool X11DialogBackend::inputText(const std::string& caption, std::string& text)
{
    InputDialog dialog(caption, text);
    // Only a result of 0 takes over the entered text; after any other the caller's string keeps
    // its value.
    if (dialog.show() != 0)
        return false;
    text = dialog.entered();
    return true;
}

bool X11DialogBackend::isDisplayAvailable()
{
    // The connection is only a probe and is closed again. When the server refuses, ten attempts
    // with 20 ms pauses make this call block for at least 200 ms.
    Display* display = detail::openDisplay();
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

}  // namespace vardun::com::x11
