#pragma once
// A window around a circuit view for the repaint tests: 400 px wide, its height chosen so that the
// view's viewport shows 300 px, the look and feel installed on its root.

#include <memory>

#include "gui/components/circuit/view/KelCircuidView.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/Window.h"

namespace corvane::test {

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

}  // namespace corvane::test
