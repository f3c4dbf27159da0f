#pragma once
// The editor as the script view sees it: a circuit view the caller sets, nothing else. For tests and
// benches that run the editor's script controller over a view of their own.

#include <memory>
#include <string>

#include "scripts/IScriptEditor.h"

namespace corvane::test {

class ViewEditor : public kel::scripts::IScriptEditor {
public:
    std::shared_ptr<vardun::tavik::components::AComponent> getMainView() override { return view; }
    bool isOpen() override { return true; }
    void openMainWindow() override {}
    bool isMainWindowOpen() override { return false; }
    void close() override {}
    void setExitOnClose(bool) override {}
    void openSceneBrowser(const std::string&) override {}
    void openSetup() override {}
    void openAbout() override {}

    std::shared_ptr<vardun::tavik::components::AComponent> view;
};

}  // namespace corvane::test
