#pragma once
// Where a script plug-in gets the log view of its editor. The processing layer knows no window
// components: the editor layer files its maker when the program starts, and without one a script
// plug-in has no editor. Filing on any thread before editors open; make on the window thread.

#include <functional>
#include <memory>

#include "processing/pluginTypes/script/IScriptLogView.h"

namespace vardun::tavik::components {
class Window;
}

namespace kel::processing {

class ScriptLogViewFactory {
public:
    using WindowPtr = std::shared_ptr<vardun::tavik::components::Window>;
    using Maker = std::function<std::shared_ptr<IScriptLogView>(const WindowPtr& window, int width, int height)>;

    /// Replaces the maker; an empty one removes it.
    static void setMaker(Maker maker);
    static bool hasMaker();
    /// A log view filling `window`'s content at width x height; empty without maker or window.
    static std::shared_ptr<IScriptLogView> make(const WindowPtr& window, int width, int height);
};

}  // namespace kel::processing
