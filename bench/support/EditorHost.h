#pragma once
// A plug-in instance with an 800 x 600 parent window of the bench's own for its editor, as a host
// gives one (needs a display, e.g. xvfb-run). The editor is not opened: each bench opens it when
// its instance is ready. Made and used on one thread, which is then the window thread.

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvaneEditor.h"
#include "vardun/tavik/components/windows/RedrawManager.h"

namespace corvane::bench {

/// A host that answers only the version question.
inline std::intptr_t versionOnlyHost(platform::vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*,
                                     float)
{
    return opcode == platform::vst2::audioMasterVersion ? platform::vst2::kVstVersion : 0;
}

struct EditorHost {
    using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;

    Display* display = nullptr;
    ::Window parent = 0;
    std::unique_ptr<Instance> instance;
    kel::gui::components::CorvaneEditor* editor = nullptr;  // null without a display

    EditorHost()
    {
        setenv("CORVANE_NO_DIALOGS", "1", 0);
        com::initiateModule(com::getModuleHandle(), CORVANE_DIST_DIR);
        vardun::tavik::components::RedrawManager::installResolver();
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
        instance = std::make_unique<Instance>(&versionOnlyHost);
        instance->open();
        editor = dynamic_cast<kel::gui::components::CorvaneEditor*>(instance->getEditor());
    }
    ~EditorHost()
    {
        if (editor != nullptr)
            editor->close();
        instance.reset();
        if (display != nullptr)
            XCloseDisplay(display);
    }
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    void* handle() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)); }
    /// Opens the editor in the parent window; false (and no editor) when it does not open.
    bool openEditor()
    {
        if (editor != nullptr && editor->open(handle()))
            return true;
        editor = nullptr;
        return false;
    }
};

}  // namespace corvane::bench
