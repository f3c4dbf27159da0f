#pragma once
// The selection of the last scene browser window that closed, as entry names joined by "/": one
// text for the process, empty at first. It listens to the editor's scene browsers from start-up
// (gui::setSceneBrowserListener), so a browser that closes writes it; kel.getLastSceneBrowserSelection
// reads it. Any thread.

#include <string>

namespace kel::scripts {

class SceneBrowserSelection {
public:
    static std::string get();
    static void set(const std::string& selection);
};

}  // namespace kel::scripts
