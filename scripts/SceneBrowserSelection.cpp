#include "scripts/SceneBrowserSelection.h"

#include <mutex>

#include "gui/KelWindows.h"

namespace kel::scripts {

namespace {

std::mutex& guard()
{
    static auto* mutex = new std::mutex;  // never destroyed: read during process exit too
    return *mutex;
}

std::string& text()
{
    static auto* selection = new std::string;
    return *selection;
}

// Registered at start-up, before any editor can open a browser.
const bool kListening = (gui::setSceneBrowserListener(&SceneBrowserSelection::set), true);

}  // namespace

std::string SceneBrowserSelection::get()
{
    std::lock_guard lock(guard());
    return text();
}

void SceneBrowserSelection::set(const std::string& selection)
{
    std::lock_guard lock(guard());
    text() = selection;
}

}  // namespace kel::scripts
