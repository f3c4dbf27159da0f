#pragma once
// The controller of a connection's details browser: the processor details controller over a
// connection ("<name> parameters" with the connection's parameters). setConnection comes before
// setSubject. Window thread only.

#include <memory>

#include "gui/components/browsers/KelProcessorBrowserCtrl.h"

namespace kel::gui::components {

class KelConnectionBrowserCtrl : public KelProcessorBrowserCtrl {
public:
    using Ptr = std::shared_ptr<KelConnectionBrowserCtrl>;
    static Ptr create()
    {
        Ptr controller(new KelConnectionBrowserCtrl());
        controller->m_self = controller;
        return controller;
    }

    void setConnection(const std::shared_ptr<KelComponent>& connection) { m_component = connection; }
    std::shared_ptr<KelComponent> getConnection() const { return m_component; }

protected:
    KelConnectionBrowserCtrl() = default;
};

}  // namespace kel::gui::components
