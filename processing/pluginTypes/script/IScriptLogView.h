#pragma once
// The window side of a script plug-in's editor: the plug-in's log, one entry per line, and a button
// that reloads the script. The plug-in makes one through ScriptLogViewFactory each time its editor
// opens in a window, hands it every log line and drops it when the editor closes.

#include <functional>
#include <string>

namespace kel::processing {

class IScriptLogView {
public:
    virtual ~IScriptLogView() = default;
    /// Appends a text of one or more lines; any thread (the work is posted to the window thread).
    virtual void appendLog(const std::string& text) = 0;
    /// The action of the reload button. Window thread.
    virtual void setReloadAction(std::function<void()> action) = 0;
};

}  // namespace kel::processing
