/*
 * Builds the tooltip popup and fits it to its text. The constructor hands the parent's look and
 * feel to the new root, and postConstructor adds the label; setText uses that label, so
 * postConstructor must have run first.
 */
#include "vardun/tavik/components/tooltips/TooltipWindow.h"

#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/ui/UIManager.h"

namespace vardun::tavik::components {

TooltipWindow::TooltipWindow(const Window::Ptr& parent) : Window(parent, 0)
{
    if (parent) {
        auto& manager = ui::UIManager::instance();
        if (auto lookAndFeel = manager.getLookAndFeel(parent->getRootPane()))
            manager.installLookAndFeel(getRootPane(), lookAndFeel);
    }
}

TooltipWindow::~TooltipWindow() = default;

TooltipWindow::Ptr TooltipWindow::create(const Window::Ptr& parent)
{
    return finishCreate(Ptr(new TooltipWindow(parent)));
}

void TooltipWindow::postConstructor()
{
    Window::postConstructor();
    auto content = getContentPane();
    // Without a layout, the label keeps the bounds that setText gives it.
    content->setLayout(nullptr);
    m_label = Label::create();
    m_label->setForegroundColor(ColorRGBA(0, 0, 0, 1));
    content->add(ComponentRef(std::static_pointer_cast<AComponent>(m_label)));
    content->setBackgroundColor(ColorRGBA(0.8, 0.8, 0.8, 1));
}

void TooltipWindow::setText(const std::string& text)
{
    // The text goes in before measuring, as the preferred size depends on it: 80 by 14 makes label
    // and window 80 by 24.
    m_label->setText(text);
    const Dimension size = m_label->getPreferredSize();
    m_label->setBounds(Rectangle(0, 0, size.width, size.height + 10));
    setWindowSize(Dimension(size.width, size.height + 10));
}

}  // namespace vardun::tavik::components
