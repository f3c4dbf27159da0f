/*
 * Draws a packet's image over the node corona and lets the image's width set the radius on which
 * the inherited corona geometry builds.
 */
#include "gui/components/circuit/ui/KelPacketUI.h"

#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/resources/IResourceManager.h"

namespace kel::gui::components::ui {

std::shared_ptr<KelPacketUI> KelPacketUI::create()
{
    auto ui = std::make_shared<KelPacketUI>();
    ui->setSelf(ui);
    return ui;
}

KelPacketUI::KelPacketUI() = default;
KelPacketUI::~KelPacketUI() = default;

void KelPacketUI::draw(const ContextPtr& context, AComponent& component)
{
    KelNodeUI::draw(context, component);
    if (!getIcon() || !context)
        return;
    context->save();
    drawIcon(context, component);
    context->restore();
}

void KelPacketUI::installDefaults(AComponent& component)
{
    // Has to precede the base call, which sizes the node's box around the corona: an image 40 wide
    // gives radius 20 and corona radius 30, no icon gives 0 and 10.
    setIcon(vardun::tavik::getResourceManager()->getImage("KelPacket.image", vardun::tavik::Dimension(0, 0)));
    KelNodeUI::installDefaults(component);
}

double KelPacketUI::getRadius(const AComponent&) const
{
    return getIcon() ? getIcon()->getSize().getWidth() * 0.5 : 0.0;
}

}  // namespace kel::gui::components::ui
