#pragma once
// What a processor editor window asks of its controller: open the processor's editor in the window
// when the window opens, close it when the window closes. Window thread.

#include <memory>

namespace kel::gui::components {

class KelProcessorEditor;

class IKelProcessorEditorCtrl {
public:
    virtual ~IKelProcessorEditorCtrl() = default;
    virtual void openEditor(const std::shared_ptr<KelProcessorEditor>& window) = 0;
    virtual void closeEditor(const std::shared_ptr<KelProcessorEditor>& window) = 0;
};

}  // namespace kel::gui::components
