#include "vardun/tavik/components/RootPane.h"

#include <algorithm>

#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/geometry/Insets.h"

namespace vardun::tavik::components {

std::shared_ptr<RootPane> RootPane::create(const ISurface::Ptr& surface)
{
    std::shared_ptr<RootPane> rootPane(new RootPane(surface));
    rootPane->setSelfPointer(rootPane);
    auto lookAndFeel = std::make_shared<ui::basic::BasicLookAndFeel>();
    lookAndFeel->install();
    ui::UIManager::instance().installLookAndFeel(rootPane, lookAndFeel);
    rootPane->postConstructor();
    return rootPane;
}

RootPane::RootPane(const ISurface::Ptr& surface) : m_surface(surface)
{
    markKind(kRootPaneKind);
    setName("RootPane");
}

void RootPane::postConstructor()
{
    setBackgroundColor(ColorRGBA::getColorByName("AliceBlue"));
    setForegroundColor(ColorRGBA(0, 0, 0, 1));
    setLayout(std::make_shared<RootLayout>(this));
    setContentPane(createContentPane());
}

std::shared_ptr<Panel> RootPane::createContentPane()
{
    auto panel = Panel::create();
    panel->setName(getName() + " conetent pane");
    panel->setLayout(BorderLayout::create());
    return panel;
}

void RootPane::setContentPane(const std::shared_ptr<Panel>& contentPane)
{
    if (!contentPane)
        VARDUN_THROW(vardun::com::exceptions::IllegalArgumentException, "contentPane cannot be set to null.");
    m_contentPane = contentPane;
    addImpl(ComponentRef(contentPane), -1, {});
}

void RootPane::setSurface(const ISurface::Ptr& surface)
{
    const auto old = m_surface;
    m_surface = surface;
    firePropertyChanged(kSurface, old, surface);
}

AComponent::ContextPtr RootPane::getDrawContext()
{
    auto* factory = getTavikFactory();
    if (m_surface)
        return factory->createContext(m_surface);
    // Measuring text and shapes must work before the window has a buffer.
    return factory->createContext(factory->createRecordingSurface());
}

// ---- RootLayout ------------------------------------------------------------------------------

void RootPane::RootLayout::layoutContainer(ContainerPtr container)
{
    const Insets insets = Insets::of(m_rootPane->getInsets());
    if (auto contentPane = m_rootPane->getContentPane())
        contentPane->setBounds(0, 0, container->getWidth() - insets.right - insets.left,
                               container->getHeight() - insets.top - insets.bottom);
}

Dimension RootPane::RootLayout::layoutSize(const ContainerPtr& container, Kind kind) const
{
    const Insets insets = Insets::of(m_rootPane->getInsets());
    Dimension d = container->getSize();
    if (auto contentPane = m_rootPane->getContentPane()) {
        switch (kind) {
        case Kind::Minimum: d = contentPane->getMinimumSize(); break;
        case Kind::Preferred: d = contentPane->getPreferredSize(); break;
        case Kind::Maximum: d = contentPane->getMaximumSize(); break;
        }
    }
    const Coordinate width = kind == Kind::Maximum ? std::min<double>(d.width, 0.0) : std::max<double>(d.width, 0.0);
    return Dimension(width + insets.left + insets.right, d.height + insets.top + insets.bottom);
}

Dimension RootPane::RootLayout::minimumLayoutSize(ContainerPtr container)
{
    return layoutSize(container, Kind::Minimum);
}

Dimension RootPane::RootLayout::maximumLayoutSize(ContainerPtr container)
{
    return layoutSize(container, Kind::Maximum);
}

Dimension RootPane::RootLayout::preferredLayoutSize(ContainerPtr container)
{
    return layoutSize(container, Kind::Preferred);
}

}  // namespace vardun::tavik::components
