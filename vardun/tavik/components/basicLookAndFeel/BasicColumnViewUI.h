#pragma once
// The basic delegate of column views: colours from "ColumnView.background"/"ColumnView.foreground"
// (opaque black when missing); it draws nothing itself, the children and background are the view.

#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/components/ui/AComponentUI.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/drawing/ColorRGBA.h"

namespace vardun::tavik::components::ui::basic {

template <class ColumnViewType>
class BasicColumnViewUI : public AComponentUI {
public:
    void installUI(AComponent& component) override
    {
        ColorRGBA background(0, 0, 0, 1), foreground(0, 0, 0, 1);
        UIManager::instance().getProperty("ColumnView.background", background);
        UIManager::instance().getProperty("ColumnView.foreground", foreground);
        component.setBackgroundColor(background);
        component.setForegroundColor(foreground);
    }
    void draw(const ContextPtr&, AComponent&) override {}
};

}  // namespace vardun::tavik::components::ui::basic
