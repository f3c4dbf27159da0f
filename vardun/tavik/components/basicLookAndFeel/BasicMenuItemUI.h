#pragma once
// The basic delegates of menu entries and popup menus. An entry is a box in "aliceblue" ("lightblue"
// under the pointer, "slategrey" pressed) with its label 10 units from the left edge; a menu adds a
// grey ">" at the right. The item handler selects the entry's path on entering and runs the click
// on a left release over a pressed item; the menu handler opens the submenu after the menu's delay.
// A popup draws nothing itself and takes its size from its layout.

#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/ui/IButtonUI.h"

namespace vardun::tavik::components::ui::basic {

template <class Model>
class BasicMenuItemUI : public IButtonUI {
public:
    Dimension getPreferredSize(const AComponent& component) const override;
    void installUI(AComponent& component) override;
    void draw(const ContextPtr& context, AComponent& component) override;

    /// The selected path with `entry` in place of whatever follows its popup; empty when nothing is
    /// selected.
    static MenuPath getPath(MenuItem& entry);

protected:
    /// Steps shared by both delegates: box, label; leaves the context translated to the baseline.
    static bool drawEntry(const ContextPtr& context, AComponent& component);
    static void connect(AComponent& component, void (*handler)(const events::MouseEvent&));

private:
    static void onMouseEvent(const events::MouseEvent& event);
};

template <class Model>
class BasicMenuUI : public BasicMenuItemUI<Model> {
public:
    using ContextPtr = AComponentUI::ContextPtr;
    Dimension getPreferredSize(const AComponent& component) const override;
    void installUI(AComponent& component) override;
    void draw(const ContextPtr& context, AComponent& component) override;

    /// Appends the menu's popup to the path when the menu is still its last element.
    static void appendPopupMenu(Menu& menu);

private:
    static void onMouseEvent(const events::MouseEvent& event);
    static void openAfterDelay(Menu& menu);
};

template <class SelectionModel>
class BasicPopupMenuUI : public AComponentUI {
public:
    void installUI(AComponent&) override {}
    void draw(const ContextPtr&, AComponent&) override {}
    Dimension getPreferredSize(const AComponent&) const override { return Dimension(NONE, NONE); }
    Dimension getMinimumSize(const AComponent&) const override { return Dimension(NONE, NONE); }
    Dimension getMaximumSize(const AComponent&) const override { return Dimension(NONE, NONE); }
};

}  // namespace vardun::tavik::components::ui::basic
