#include "gui/components/browsers/BrowserNodeData.h"

#include <ostream>
#include <sstream>

#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/resources/IResourceManager.h"

namespace kel::gui::components {

const std::string BrowserKind::folder = "folder";
const std::string BrowserKind::historyFolder = "historyFolder";
const std::string BrowserKind::standard = "default";
const std::string BrowserKind::plugin = "plugin";
const std::string BrowserKind::preset = "preset";
const std::string BrowserKind::processor = "processor";
const std::string BrowserKind::parameter = "parameter";
const std::string BrowserKind::addContent = "addContent";
const std::string BrowserKind::pluginInstrument = "pluginInstrument";

namespace {
const char* const kDefaultActionText = "add to scene";
}

BrowserNodeData::BrowserNodeData(const std::string& nodeName)
    : name(nodeName), kind(BrowserKind::standard), actionText(kDefaultActionText)
{
    computeFolder();
}

BrowserNodeData::BrowserNodeData(const std::string& nodeName, bool folder, Action nodeAction)
    : name(nodeName),
      action(std::move(nodeAction)),
      kind(folder ? BrowserKind::folder : BrowserKind::standard),
      actionText(kDefaultActionText)
{
    computeFolder();
}

BrowserNodeData::BrowserNodeData(const std::string& nodeName, const std::string& nodeKind, Action nodeAction)
    : name(nodeName), action(std::move(nodeAction)), kind(nodeKind), actionText(kDefaultActionText)
{
    computeFolder();
}

void BrowserNodeData::computeFolder()
{
    isFolder = kind == BrowserKind::folder || kind == BrowserKind::historyFolder || kind == BrowserKind::addContent;
}

BrowserNodeData::ActionResult BrowserNodeData::runAction() const
{
    return action ? action() : ActionResult();
}

std::string BrowserNodeData::keyOf(const void* address)
{
    std::ostringstream text;
    text << address;
    return text.str();
}

void BrowserNodeData::setComponent(const std::shared_ptr<vardun::tavik::components::AComponent>& target)
{
    component = target;
    componentKey = target ? keyOf(target.get()) : std::string();
}

bool BrowserNodeData::operator==(const BrowserNodeData& other) const
{
    return name == other.name && kind == other.kind && componentKey == other.componentKey;
}

std::ostream& operator<<(std::ostream& out, const BrowserNodeData& node)
{
    return out << node.name;
}

std::shared_ptr<vardun::tavik::ISurface> getBrowserImage(const std::string& kind)
{
    auto* manager = vardun::tavik::getResourceManager();
    return manager ? manager->getImage("KelBrowser." + kind + ".image", vardun::tavik::Dimension(0, 0))
                   : std::shared_ptr<vardun::tavik::ISurface>();
}

}  // namespace kel::gui::components
