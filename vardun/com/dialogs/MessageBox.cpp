#include "vardun/com/dialogs/MessageBox.h"

#include <cstdio>

#include "vardun/com/dialogs/Dialogs.h"

namespace vardun::com {

int showMessageBox(const std::string& caption, const std::string& text, int& kind)
{
    if (kind < 0 || kind > 2)
        return 0;
    if (auto backend = activeDialogBackend()) {
        const ModalScope modal;
        const int answer = backend->messageBox(caption, text, kind);
        return kind == 1 ? answer : 0;
    }
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return 0;
}

}  // namespace vardun::com
