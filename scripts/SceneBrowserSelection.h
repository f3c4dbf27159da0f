#pragma once
// The selection of the last scene browser window that closed, as entry names joined by "/": one
// text for the process, empty at first. The circuit controller writes it when a browser closes;
// kel.getLastSceneBrowserSelection reads it. Any thread.

#include <string>

namespace kel::scripts {

class SceneBrowserSelection {
public:
    static std::string get();
    static void set(const std::string& selection);
};

}  // namespace kel::scripts
