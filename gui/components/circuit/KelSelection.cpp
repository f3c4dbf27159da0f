#include "gui/components/circuit/KelSelection.h"

#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/format/VerticalFormatter.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"
#include "vardun/tavik/geometry/detail/RectangleUnion.h"

namespace kel::gui::components {

using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

KelSelection::KelSelection()
{
    setName("KelSelection");
    setVisible(false);
}

KelSelection::~KelSelection() = default;

KelSelection::UIPtr KelSelection::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<KelSelection>() : UIPtr();
}

void KelSelection::postConstructor()
{
    setFormatter(std::make_shared<VerticalFormatter>());
}

void KelSelection::updateBounds()
{
    const Rectangle empty(0, 0, 0, 0);
    Rectangle bounds = empty;
    for (const auto& reference : m_members) {
        const auto member = reference.lock();
        if (!member)
            continue;
        bounds = bounds == empty ? member->getBounds() : vardun::tavik::detail::unite(bounds, member->getBounds());
    }
    setBounds(bounds);
}

void KelSelection::clear()
{
    m_members.clear();
    setVisible(false);
    if (m_formatter)
        m_formatter->reset();
}

void KelSelection::setSelection(const Members& members)
{
    m_replaceOnAdd = true;
    clear();
    if (!members.empty())
        setVisible(true);
    m_members = members;
    updateBounds();
}

void KelSelection::add(const vardun::tavik::components::AComponent::Ptr& item, const Point2D& where)
{
    if (m_replaceOnAdd) {
        clear();
        m_replaceOnAdd = false;
    }
    if (!item)
        return;
    if (m_formatter) {
        if (m_members.empty())
            m_formatter->setLocation(startPoint(where));
        m_formatter->add(item);
    }
    m_members.push_back(item);
    updateBounds();
    setVisible(true);
}

Point2D KelSelection::startPoint(const Point2D& where) const
{
    if (where.x != vardun::tavik::nullPoint2D.x || where.y != vardun::tavik::nullPoint2D.y)
        return where;
    if (auto view = getFirstContainer<KelCircuidView>())
        if (auto viewport = view->getViewport())
            return viewport->getViewPosition();
    return Point2D(0, 0);
}

}  // namespace kel::gui::components
