#include "gui/components/BrowserLookAndFeel.h"

#include <string>
#include <utility>

#include "com/CorvaneResourceManager.h"
#include "gui/components/KelBrowser.h"
#include "gui/components/ui/KelBrowserListUI.h"
#include "vardun/com/ArbitraryType.h"
#include "vardun/tavik/components/ColumnView.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/ui/basic/BasicColumnViewUI.h"
#include "vardun/tavik/svg/Style.h"

namespace kel::gui::components {

namespace vtc = vardun::tavik::components;

void BrowserLookAndFeel::installComponents()
{
    BasicLookAndFeel::installComponents();
    using List = KelBrowser::ListType;
    registerComponentUI<List, ui::KelBrowserListUI>();
    registerComponentUI<vtc::ColumnView<List>, vtc::ui::basic::BasicColumnViewUI<vtc::ColumnView<List>>>();
}

void BrowserLookAndFeel::installDefaults()
{
    BasicLookAndFeel::installDefaults();
    auto& store = vtc::ui::UIManager::instance();
    bool installed = false;
    store.getProperty(kInstalledKey, installed);
    if (installed)
        return;
    store.putProperty(kInstalledKey, vardun::com::ArbitraryType::create(true));
    using vardun::tavik::svg::Style;
    store.putProperty(ui::KelBrowserListUI::kSelectedEntryStyleKey,
                      vardun::com::ArbitraryType::create(Style::fromString("stroke: white; fill: lightblue;")));
    store.putProperty("ColumnBrowser.fontStyle",
                      vardun::com::ArbitraryType::create(Style::fromString("font-size: 17; font-family: arial")));

    static const std::pair<const char*, const char*> kImages[] = {
        {"folder", "images/folder.png"},       {"historyFolder", "images/hfolder.png"},
        {"default", "images/tavik-floor.png"}, {"plugin", "images/plugin.png"},
        {"preset", "images/processor.png"},    {"processor", "images/processor.png"},
        {"parameter", "images/knob.png"},      {"addContent", "images/plus.png"},
        {"pluginInstrument", "images/iplug.png"},
    };
    auto& resources = kel::CorvaneResourceManager::instance();
    for (const auto& [kind, file] : kImages)
        resources.registerImage(std::string("KelBrowser.") + kind + ".image", file);
}

}  // namespace kel::gui::components
