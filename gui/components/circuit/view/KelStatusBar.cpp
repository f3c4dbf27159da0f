/*
 * Builds the message strip in one pass: the style is settled first, the border and the label's
 * font are taken from it, and a first message is shown. Later messages take the same route as that
 * first one, which replaces text, remembered kind and icon together.
 */
#include "gui/components/circuit/view/KelStatusBar.h"

#include "vardun/tavik/components/borders/SolidBorder.h"
#include "vardun/tavik/components/layout/FlowLayout.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/resources/IResourceManager.h"
#include "vardun/tavik/svg/style/Style.h"

namespace kel::gui::components {

namespace {

using vardun::tavik::Dimension;
using vardun::tavik::components::AComponent;
using vardun::tavik::components::Label;

/// The message label: transparent, and only as tall as its text and icon need plus a small margin
/// (the label's own preferred size pads the width too, which would push the bar's layout around).
class StatusLabel : public Label {
public:
    static std::shared_ptr<StatusLabel> create() { return createComponent<StatusLabel>(); }

    Dimension getPreferredSize() override
    {
        Dimension size = getMinimumSize();
        size.height += 5;
        return size;
    }

protected:
    friend class vardun::tavik::components::AComponent;
    StatusLabel() { setOpaque(false); }
};

}  // namespace

KelStatusBar::Ptr KelStatusBar::create()
{
    return createComponent<KelStatusBar>();
}

KelStatusBar::~KelStatusBar() = default;

void KelStatusBar::postConstructor()
{
    Panel::postConstructor();
    // Called from here and not from a constructor, so that an override in a derived class is
    // reached.
    initStatusBar();
}

void KelStatusBar::initStatusBar()
{
    namespace toolkit = vardun::tavik::components;
    using vardun::tavik::svg::Style;
    auto border = toolkit::SolidBorder::create();
    Style style = Style::fromString(kDefaultStyle);
    Style filed;
    // A filed style replaces the default as a whole; the two are not merged.
    if (toolkit::ui::UIManager::instance().getProperty(kStyleKey, filed))
        style = filed;
    border->setStyle(style);
    setBorder(border);
    setLayout(toolkit::FlowLayout::create(toolkit::FlowLayout::LEFT, 0, 0));
    m_label = StatusLabel::create();
    m_label->setFont(style.getFont());
    add(m_label);
    // Comes last because it writes to the label created above.
    setStatus("Ready", "hint");
}

void KelStatusBar::setStatus(const std::string& message, const std::string& kind)
{
    m_label->setText(message);
    m_kind = kind;
    if (kind.empty()) {
        m_label->setIcon({});
        return;
    }
    m_label->setIcon(vardun::tavik::getResourceManager()->getImage(kIconKeyPrefix + kind, Dimension(0, 0)));
    // A new icon can change the label's preferred size, so its container is laid out again before
    // it is redrawn.
    if (auto parent = m_label->getParent()) {
        parent->revalidate();
        parent->redraw();
    }
}

}  // namespace kel::gui::components
