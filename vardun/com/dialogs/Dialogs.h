#pragma once
// The choosers and the text input of the operating-system layer. Each goes to the installed dialog
// backend (see DialogBackend.h); when none is installed and a display can be opened, the X11 dialogs
// are installed on first use. Without any, the request is logged and answered with its default
// (an empty text). Modal on the calling thread: the window thread in practice.
// `owner` is the X11 window the dialog belongs to, or 0; our dialogs are top-level windows.

#include <cstdint>
#include <memory>
#include <string>

#include "vardun/com/dialogs/DialogBackend.h"

namespace vardun::com {

/// The chosen folder, or empty when cancelled.
std::string showSelectDirectoryDialog(const std::string& title, const std::string& startFolder, std::uintptr_t owner = 0);
/// The chosen existing file, or empty when cancelled.
std::string showOpenFileDialog(const std::string& title, const std::string& initialFolder, std::uintptr_t owner = 0);
/// The chosen file to write, or empty when cancelled.
std::string showSaveFileDialog(const std::string& title, const std::string& initialFolder, std::uintptr_t owner = 0);

/// The longest entry the input dialog gives back, in bytes (a partial UTF-8 character is dropped).
inline constexpr std::size_t kMaxInputLength = 511;
/// Modal text input showing `caption` and `text`: on OK `text` becomes the entry (at most
/// kMaxInputLength bytes), on cancel or failure it becomes empty.
void showInputDialog(const std::string& caption, std::string& text, std::uintptr_t owner = 0);

/// The installed backend; installs the X11 one when none is installed and a display opens (tried
/// once per process). Null when there is none. Any thread.
std::shared_ptr<IDialogBackend> activeDialogBackend();

}  // namespace vardun::com
