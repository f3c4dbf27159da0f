#pragma once
// The controller of a processor's details browser: the scene browser's controller showing one tree,
// "<name> parameters" with the processor's parameter groups, parameters and presets as they were
// when the window was opened. setProcessor comes before setSubject. Window thread only.

#include <memory>

#include "gui/components/browsers/KelMainBrowserCtrl.h"

namespace kel::gui::components {

class KelProcessorBrowserCtrl : public KelMainBrowserCtrl {
public:
    using Ptr = std::shared_ptr<KelProcessorBrowserCtrl>;
    static Ptr create();
    ~KelProcessorBrowserCtrl() override;

    void setProcessor(const std::shared_ptr<KelComponent>& processor) { m_component = processor; }
    std::shared_ptr<KelComponent> getProcessor() const { return m_component; }

    /// Subject: the circuit view. Lists the processor's details; builds none of the scene sections.
    void setSubject(const std::shared_ptr<vardun::tavik::components::AComponent>& subject,
                    const std::shared_ptr<KelColumnBrowser>& window) override;

protected:
    KelProcessorBrowserCtrl() = default;
    /// The shared body of both details controllers.
    void showDetails(const std::shared_ptr<vardun::tavik::components::AComponent>& subject,
                     const std::shared_ptr<KelColumnBrowser>& window);

    std::shared_ptr<KelComponent> m_component;
};

}  // namespace kel::gui::components
