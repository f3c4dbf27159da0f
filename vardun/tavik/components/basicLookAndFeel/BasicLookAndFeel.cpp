#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"

#include <string>

#include "vardun/com/ArbitraryType.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/controls/CheckBox.h"
#include "vardun/tavik/components/controls/Knob.h"
#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/lists/List.h"
#include "vardun/tavik/components/lists/TextColumnBrowser.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/scrolling/ScrollPane.h"
#include "vardun/tavik/components/scrolling/Scrollbar.h"
#include "vardun/tavik/components/scrolling/Viewport.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicArrowButton.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicArrowButtonUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicButtonUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicCheckBoxUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicColumnViewUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicKnobUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLabelUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicListUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicMenuItemUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicPanelUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicScrollPaneUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicScrollbarUI.h"
#include "vardun/tavik/drawing/ColorRGBA.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/svg/style/Style.h"
#include "vardun/tavik/text/PaintString.h"

namespace vardun::tavik::components::ui::basic {

namespace {

using vardun::tavik::svg::Style;

template <class T>
void put(const char* key, const T& value)
{
    UIManager::instance().putProperty(key, vardun::com::ArbitraryType::create<T>(value));
}

/// A style text whose solid fill is replaced by a gradient paint string.
Style gradientStyle(const char* styleText, const char* paint)
{
    Style style = Style::fromString(styleText);
    style.setFillPattern(createPatternFromString(paint));
    return style;
}

ColorRGBA named(const char* name)
{
    return ColorRGBA::getColorByName(name);
}

}  // namespace

void BasicLookAndFeel::install()
{
    installDefaults();
    installComponents();
}

void BasicLookAndFeel::installComponents()
{
    registerComponentUI<Button, BasicButtonUI<DefaultButtonModell>>();
    registerComponentUI<MenuItem, BasicMenuItemUI<DefaultButtonModell>>();
    registerComponentUI<PopupMenu, BasicPopupMenuUI<DefaultSingleSelectionModell>>();
    registerComponentUI<Menu, BasicMenuUI<DefaultButtonModell>>();
    registerComponentUI<Label, BasicLabelUI>();
    registerComponentUI<Panel, BasicPanelUI>();
    registerComponentUI<Viewport, BasicPanelUI>();
    registerComponentUI<Knob, BasicKnobUI<DefaultBoundedRangeModel>>();
    registerComponentUI<CheckBox, BasicCheckBoxUI<DefaultButtonModell>>();
    registerComponentUI<BasicArrowButton, BasicArrowButtonUI<DefaultButtonModell>>();
    registerComponentUI<Scrollbar, BasicScrollbarUI<DefaultBoundedRangeModel>>();
    registerComponentUI<ScrollPane, BasicScrollPaneUI>();
    registerComponentUI<List<std::string>, BasicListUI<List<std::string>>>();
    registerComponentUI<ColumnView<List<std::string>>, BasicColumnViewUI<ColumnView<List<std::string>>>>();
    using TextBrowserList = TextColumnBrowser::ListType;
    registerComponentUI<ColumnView<TextBrowserList>, BasicColumnViewUI<ColumnView<TextBrowserList>>>();
    registerComponentUI<TextBrowserList, BasicListUI<TextBrowserList>>();
}

void BasicLookAndFeel::installDefaults()
{
    auto& manager = UIManager::instance();
    bool installed = false;
    manager.getProperty(kInstalledKey, installed);
    if (installed)
        return;
    put<bool>(kInstalledKey, true);

    put<Style>("global.style", Style::fromString("stroke: black; fill: lavender;"));
    put<Style>("Button.normal", gradientStyle("stroke: black; fill: lavender; stroke-width: 2px;",
                                              "lin(0,1,[97d8ffff:0, 32749bff:0.5, 97d8ffff:1])"));
    put<Style>("Button.rollover", gradientStyle("stroke: black; fill: lightblue; stroke-width: 2px;",
                                                "lin(0,1,[97d8ffff:0, ffffffff:0.5, 97d8ffff:1])"));
    put<Style>("Button.pressed", gradientStyle("stroke: black; fill: slategrey; stroke-width: 2px;",
                                               "lin(0,1,[97d8ffff:0, 0e1519ff:0.5, 97d8ffff:1])"));
    put<Style>("Button.disabled",
               Style::fromString("stroke: darkgrey; fill: lightgrey;font-style: italic; stroke-width: 2px;"));
    put<Coordinate>("Button.cornerRadius", 3.5);
    put<Coordinate>("Button.iconGap", 2.0);

    put<bool>("ScrollBar.useArrowButtons", false);
    put<Coordinate>("ScrollBar.width", 12.0);
    put<Dimension>("ScrollBar.minimumThumbSize", Dimension(15, 15));
    put<Dimension>("ScrollBar.maximumThumbSize", Dimension(9999, 9999));
    put<Coordinate>("ScrollBar.incrementButtonGap", 0);
    put<Coordinate>("ScrollBar.decrementButtonGap", 0);
    put<ColorRGBA>("ScrollBar.thumb", named("grey"));
    put<ColorRGBA>("ScrollBar.track", named("lightgrey"));

    put<Coordinate>("List.minCellWidth", 60);
    put<Coordinate>("List.minCellHeight", 20);
    put<Style>("List.style", Style::fromString("stroke: black; fill: lavender;"));
    Style selection = Style::fromString("stroke: white; fill: blue;");
    if (const auto fill = selection.getFillPattern()) {
        ColorRGBA colour = fill->getColor();
        colour[3] = 0.5;
        selection.setFillColor(colour);
    }
    put<Style>("List.selectionStyle", selection);

    put<Coordinate>("Knob.range", 200);
    put<std::string>("Knob.mode", "circular");
    put<Dimension>("Knob.size", Dimension(45, 45));
    put<ColorRGBA>("Knob.strokeColor", named("black"));
    put<ColorRGBA>("Knob.fillColor", named("white"));
    put<ColorRGBA>("Knob.colorHandler", named("grey"));

    put<ColorRGBA>("ColumnView.background", named("lightblue"));
    put<ColorRGBA>("ColumnView.foreground", named("black"));
    put<int>("ColumnBrowser.numInitLists", 4);
    put<Style>("ColumnBrowser.fontStyle", Style::fromString("font-size: 16; font-family: arial; font-style:normal"));
    put<Coordinate>("ColumnBrowser.fixedColumnWidth", 230);
    put<UILong>("ColumnBrowser.scrollanimation.duration", 350);
    put<UILong>("ColumnBrowser.scrollanimation.refreshRate", 30);
    put<std::string>("ColumnBrowser.scrollanimation.tweenType", "quad");
}

}  // namespace vardun::tavik::components::ui::basic
