#pragma once
// The script functions' side of the plug-in's editor. The editor's own getMainView hands out the
// circuit view itself (the state writer and the script view need its type), while the script
// functions ask for a plain component: this base answers their call through getScriptView, so the
// editor keeps one getMainView of its own type.

#include <memory>

#include "scripts/IScriptEditor.h"

namespace kel::gui::components::detail {

class ScriptEditorFace : public kel::scripts::IScriptEditor {
public:
    std::shared_ptr<vardun::tavik::components::AComponent> getMainView() final { return getScriptView(); }

protected:
    /// The view the editor shows; empty while it shows none. Any thread.
    virtual std::shared_ptr<vardun::tavik::components::AComponent> getScriptView() = 0;
};

}  // namespace kel::gui::components::detail
