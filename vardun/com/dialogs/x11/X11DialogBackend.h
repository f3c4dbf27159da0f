#pragma once
// The product's dialog backend: our own X11 dialogs, each on a display connection of its own and
// modal on the calling thread (the window thread).

#include "vardun/com/dialogs/DialogBackend.h"

namespace vardun::com::x11 {

class X11DialogBackend : public IDialogBackend {
public:
    int messageBox(const std::string& caption, const std::string& text, int kind) override;
    std::string selectDirectory(const std::string& title, const std::string& startFolder) override;
    std::string selectFile(const std::string& title, const std::string& initialFolder, bool save) override;
    bool inputText(const std::string& caption, std::string& text) override;

    /// True when a display can be opened (DISPLAY names a reachable server).
    static bool isDisplayAvailable();
};

}  // namespace vardun::com::x11
