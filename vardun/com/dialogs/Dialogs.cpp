#include "vardun/com/dialogs/Dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "vardun/com/dialogs/x11/X11DialogBackend.h"

namespace vardun::com {

namespace {

std::string cutToLimit(std::string text)
{
    if (text.size() <= kMaxInputLength)
        return text;
    std::size_t end = kMaxInputLength;
    // Step back over a character the limit would cut in two.
    std::size_t start = end;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    const auto lead = static_cast<unsigned char>(text[start]);
    const std::size_t width = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (start + width > end)
        end = start;
    text.resize(end);
    return text;
}

std::string chooseFile(const std::string& title, const std::string& folder, bool save)
{
    if (auto backend = activeDialogBackend()) {
        const ModalScope modal;
        return backend->selectFile(title, folder, save);
    }
    std::fprintf(stderr, "[%s] no display for the file chooser\n", title.c_str());
    return {};
}

}  // namespace

std::shared_ptr<IDialogBackend> activeDialogBackend()
{
    if (auto backend = getDialogBackend())
        return backend;
    static std::once_flag tried;
    std::call_once(tried, [] {
        // Automated runs (tests, batch rendering) set CORVANE_NO_DIALOGS so that nothing waits for a click.
        if (std::getenv("CORVANE_NO_DIALOGS") != nullptr)
            return;
        if (x11::X11DialogBackend::isDisplayAvailable() && !getDialogBackend())
            setDialogBackend(std::make_shared<x11::X11DialogBackend>());
    });
    return getDialogBackend();
}

std::string showSelectDirectoryDialog(const std::string& title, const std::string& startFolder, std::uintptr_t)
{
    if (auto backend = activeDialogBackend()) {
        const ModalScope modal;
        return backend->selectDirectory(title, startFolder);
    }
    std::fprintf(stderr, "[%s] no display for the folder chooser\n", title.c_str());
    return {};
}

std::string showOpenFileDialog(const std::string& title, const std::string& initialFolder, std::uintptr_t)
{
    return chooseFile(title, initialFolder, false);
}

std::string showSaveFileDialog(const std::string& title, const std::string& initialFolder, std::uintptr_t)
{
    return chooseFile(title, initialFolder, true);
}

void showInputDialog(const std::string& caption, std::string& text, std::uintptr_t)
{
    auto backend = activeDialogBackend();
    if (!backend) {
        std::fprintf(stderr, "[%s] no display for the input dialog\n", caption.c_str());
        text.clear();
        return;
    }
    std::string entry = text;
    bool accepted = false;
    {
        const ModalScope modal;
        accepted = backend->inputText(caption, entry);
    }
    if (accepted)
        text = cutToLimit(std::move(entry));
    else
        text.clear();
}

}  // namespace vardun::com
