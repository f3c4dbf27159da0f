#pragma once
// The bridge's end of a bridged plug-in's window session as the bridge's plug-in sessions use it:
// the plug-in's editor in a window of the bridge program nested in the plug-in side's frame. The
// editor windows' layer implements it (gui's WindowSessionHost) and registers its maker at start-up;
// the bridge program links both. Without a maker a bridged plug-in's editor cannot open.
//
// Threads: as the implementation says; make, open and close from the bridge's session workers.

#include <functional>
#include <memory>
#include <string>

namespace kel::processing {
class APluginImpl;
}

namespace kel::processing::interprocess {

class IEditorWindowSession {
public:
    using SizeListener = std::function<void(int width, int height)>;
    /// Makes the session for the editor of `plugin` (not owned); `sized` hears of a size the plug-in
    /// gave the window itself while opening its editor.
    using Maker = std::function<std::shared_ptr<IEditorWindowSession>(const std::weak_ptr<APluginImpl>& plugin,
                                                                      SizeListener sized)>;

    virtual ~IEditorWindowSession() = default;

    /// The session's name, which the plug-in side opens it by.
    virtual const std::string& getName() const noexcept = 0;
    /// Opens the plug-in's editor in the nested window.
    virtual void openEditor() = 0;
    /// Closes the plug-in's editor; the nested window stays.
    virtual void closeEditor() = 0;
    /// The plug-in's editor size: the nested window takes it.
    virtual void setEditorSize(int width, int height) = 0;

    /// Installs the maker (start-up); an empty one removes it.
    static void setMaker(Maker maker);
    /// A session made by the installed maker; IllegalStateException when none is installed.
    static std::shared_ptr<IEditorWindowSession> create(const std::weak_ptr<APluginImpl>& plugin, SizeListener sized);
};

}  // namespace kel::processing::interprocess
