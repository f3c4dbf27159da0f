#pragma once
// The delegate of the circuit kinds a style can draw from SVG documents: it owns one working
// delegate at a time and forwards every operation to it. It starts with the SVG delegate and, when
// that cannot be built or installed, switches once and for good to the drawn fallback delegate,
// silently. A fallback that fails to install raises "DualUI: installing of fallback UI failed".
// Window thread only.

#include <memory>
#include <stdexcept>

#include "gui/components/circuit/ui/svg/AKelDualUI.h"
#include "vardun/tavik/components/AComponent.h"

namespace kel::gui::components::ui {

template <class Svg, class Fallback>
class KelDualUI : public AKelDualUI {
public:
    using AComponent = vardun::tavik::components::AComponent;
    using Coordinate = vardun::tavik::Coordinate;
    using Dimension = vardun::tavik::Dimension;
    using Point2D = vardun::tavik::Point2D;

    /// The SVG delegate, or the fallback when building the SVG one throws; nothing is installed yet.
    static std::shared_ptr<KelDualUI> create() { return std::make_shared<KelDualUI>(); }

    KelDualUI()
    {
        try {
            m_activeUI = Svg::create();
            m_svgActive = true;
        } catch (...) {
            m_activeUI = Fallback::create();
            m_svgActive = false;
        }
    }
    ~KelDualUI() override = default;

    bool contains(const AComponent& component, const Point2D& point) const override
    {
        return active()->contains(component, point);
    }
    int getBaseline(const AComponent& component, Coordinate width, Coordinate height) const override
    {
        return active()->getBaseline(component, width, height);
    }
    Dimension getMaximumSize(const AComponent& component) const override { return active()->getMaximumSize(component); }
    Dimension getMinimumSize(const AComponent& component) const override { return active()->getMinimumSize(component); }
    Dimension getPreferredSize(const AComponent& component) const override
    {
        return active()->getPreferredSize(component);
    }
    void installUI(AComponent& component) override
    {
        try {
            active()->installUI(component);
        } catch (...) {
            switchToFallback(component);
        }
    }
    void draw(const ContextPtr& context, AComponent& component) override { active()->draw(context, component); }
    void uninstallUI(AComponent& component) override { active()->uninstallUI(component); }
    void update(const ContextPtr& context, AComponent& component) override { active()->update(context, component); }

    std::shared_ptr<AComponentUI> getActiveUI() const override { return m_activeUI; }

private:
    // A copy, so that the delegate lives through its own call even if a switch happens inside it.
    std::shared_ptr<AComponentUI> active() const { return m_activeUI; }

    void switchToFallback(AComponent& component)
    {
        if (!m_svgActive)
            throw std::runtime_error("DualUI: installing of fallback UI failed");
        m_activeUI->uninstallUI(component);
        m_activeUI = Fallback::create();
        m_svgActive = false;
        installUI(component);
    }

    std::shared_ptr<AComponentUI> m_activeUI;
    bool m_svgActive = false;
};

}  // namespace kel::gui::components::ui
