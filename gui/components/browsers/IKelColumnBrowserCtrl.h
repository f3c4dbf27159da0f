#pragma once
// What a browser window's controller does: bind to the window (its buttons and its column browser's
// selection) when it is set on the window, and fill the browser for a subject component (the
// circuit view, a processor node or a connection). Window thread only.

#include <memory>

namespace vardun::tavik::components {
class AComponent;
}

namespace kel::gui::components {

class KelColumnBrowser;

class IKelColumnBrowserCtrl {
public:
    virtual ~IKelColumnBrowserCtrl() = default;
    virtual void installBrowser(const std::shared_ptr<KelColumnBrowser>& window) = 0;
    virtual void setSubject(const std::shared_ptr<vardun::tavik::components::AComponent>& subject,
                            const std::shared_ptr<KelColumnBrowser>& window) = 0;
};

}  // namespace kel::gui::components
