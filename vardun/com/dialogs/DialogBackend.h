#pragma once
// Where the operating-system layer's boxes and choosers are shown. The product installs the X11
// backend; tests install a scripted one that records each request and answers it. With no backend
// installed (no display), a box is logged and answered with its default.

#include <memory>
#include <string>

namespace vardun::com {

class IDialogBackend {
public:
    virtual ~IDialogBackend() = default;

    /// Shows a message box; the answer follows showMessageBox's rules for `kind`.
    virtual int messageBox(const std::string& caption, const std::string& text, int kind) = 0;
    /// The chosen folder, or empty when cancelled.
    virtual std::string selectDirectory(const std::string& title, const std::string& startFolder) = 0;
    /// The chosen file, or empty when cancelled. `save` selects the save form of the chooser.
    virtual std::string selectFile(const std::string& title, const std::string& initialFolder, bool save) = 0;
    /// Modal text input: true with `text` set to the entry on OK; false on cancel or failure.
    virtual bool inputText(const std::string& caption, std::string& text) = 0;
};

/// Installs `backend` for the whole process and returns the one it replaces. Any thread.
std::shared_ptr<IDialogBackend> setDialogBackend(std::shared_ptr<IDialogBackend> backend);
/// The installed backend, or null when none is. Any thread.
std::shared_ptr<IDialogBackend> getDialogBackend();

/// How a toolkit lets go of its UI lock while a modal box or dialog waits for a person: `release`
/// lets go of every level the calling thread holds and answers how many, `retake` takes them back.
struct ModalLockHooks {
    int (*release)() = nullptr;
    void (*retake)(int) = nullptr;
};
/// Installed once by the window toolkit. Any thread.
void setModalLockHooks(ModalLockHooks hooks);

/// Runs the modal part of a box or dialog: the UI lock is let go of for its lifetime.
class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    int m_levels = 0;
};

}  // namespace vardun::com
