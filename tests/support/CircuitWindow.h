#pragma once
// What the repaint tests need around a circuit view: the module started, and a window 400 px wide
// whose height is chosen so that the view's viewport shows 300 px, the look and feel on its root.

#include <cstdlib>
#include <memory>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/Window.h"

namespace corvane::test {

/// The module started once for the process (no dialogs) and the redraw resolver installed, before a
/// test builds a circuit view.
inline void startForCircuitViews()
{
    static const bool started = [] {
        setenv("CORVANE_NO_DIALOGS", "1", 0);
        com::initiateModule(com::getModuleHandle(), CORVANE_DIST_DIR);
        return true;
    }();
    (void)started;
    vardun::tavik::components::RedrawManager::installResolver();
}

inline vardun::tavik::components::Window::Ptr windowAround(const kel::gui::components::KelCircuidView::Ptr& view,
                                                           const vardun::tavik::components::ui::UIManager::LookAndFeelPtr& lookAndFeel)
{
    namespace tc = vardun::tavik::components;
    auto window = tc::Window::create(tc::Window::Ptr(), 0);
    tc::ui::UIManager::instance().installLookAndFeel(window->getRootPane(), lookAndFeel);
    window->getContentPane()->setLayout(tc::BorderLayout::create());
    window->getContentPane()->add(view, tc::BorderLayout::CENTER);
    // The viewport is what the window leaves beside the view's rulers: a second pass corrects the
    // height by what the first one left over.
    double height = 300;
    for (int pass = 0; pass < 2; ++pass) {
        window->setWindowBounds(vardun::tavik::Rectangle(0, 0, 400, height));
        window->getRootPane()->setBounds(vardun::tavik::Rectangle(0, 0, 400, height));
        window->validate();
        height += 300 - view->getViewport()->getHeight();
    }
    return window;
}

/// An audio link from `source` to `target`, added to the view in the links' layer.
inline void addLink(const kel::gui::components::KelCircuidView::Ptr& view,
                    const kel::gui::components::KelComponent::Ptr& source,
                    const kel::gui::components::KelComponent::Ptr& target)
{
    namespace gc = kel::gui::components;
    auto made = gc::KelConcreteConnection<gc::connectionTypes::IO>::create();
    made->setSource(source);
    made->setTarget(target);
    view->addAtZOrder(made, 5.0f);
}

/// A plain square of one colour that counts how often it is drawn.
class CountedSquare : public vardun::tavik::components::AComponent {
public:
    static std::shared_ptr<CountedSquare> create() { return createComponent<CountedSquare>(); }
    void drawComponent(const ContextPtr& context) override
    {
        ++draws;
        context->rect(vardun::tavik::Rectangle(0, 0, getWidth(), getHeight()));
        context->setFillColor(vardun::tavik::ColorRGBA(0.9, 0.75, 0.1, 1.0));
        context->fill();
    }
    int draws = 0;
};

}  // namespace corvane::test
