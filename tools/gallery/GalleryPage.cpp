/*
 * Builds the controls page from live toolkit widgets at fixed positions and turns their events and
 * geometry into lines of text. The builder first creates and places the widgets, then fills the
 * name table, and attaches listeners last, so setting up initial values reports nothing. That name
 * table serves both lookup by name and the layout lines, which makes its names and order part of
 * the printed result. The layout function taking a window and a table is independent of this page
 * and works for others too.
 */
#include "tools/gallery/GalleryPage.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/borders/TitledBorder.h"

namespace gallery {

using namespace vardun::tavik;
using namespace vardun::tavik::components;
using ui::basic::BasicArrowButton;
using ToolkitWindow = vardun::tavik::components::Window;

namespace {

// The classic locale keeps the output the same on every machine: a point as decimal sign and no
// digit grouping. Default stream formatting applies, so 50.0 prints as "50" and at most six
// significant digits survive.
std::string number(double value)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

/// Puts `component` at `location` in its preferred size (or `size` when given).
void place(const std::shared_ptr<AContainer>& parent, const AComponent::Ptr& component, const Point2D& location,
           Dimension size = Dimension(NONE, NONE))
{
    // Added before it is measured, so the preferred size is asked of a component that already has
    // its parent.
    parent->add(ComponentRef(component));
    if (size.isNone())
        size = component->getPreferredSize();
    component->setBounds(Rectangle(location, size.width, size.height));
}

template <class ButtonClass>
void reportActions(const std::shared_ptr<ButtonClass>& button, const std::string& name, const Output& output)
{
    // The listener holds its own copies of `output` and `name`, so it stays valid after the
    // builder returns.
    button->addActionListener([output, name](void*, const events::ActionEvent&) { output("action " + name); });
}


}  // namespace

// Exact, case-sensitive match; the first entry wins if a name occurs twice.
AComponent::Ptr ControlsPage::find(const std::string& name) const
{
    for (const auto& [widgetName, component] : widgets)
        if (widgetName == name)
            return component;
    return {};
}

ControlsPage buildControlsPage(const Point2D& origin, const Output& output)
{
    ControlsPage page;
    page.window = FramedWindow::create(ToolkitWindow::Ptr());
    page.window->setTitle("Corvane widget gallery");
    page.window->setWindowBounds(Rectangle(origin, ControlsPage::kWidth, ControlsPage::kHeight));
    auto content = page.window->getContentPane();
    // Without a layout manager the bounds given by `place` stand; the group below gets the same
    // treatment.
    content->setLayout(nullptr);

    page.title = Label::create("Widget gallery: controls");
    place(content, page.title, Point2D(10, 2));

    page.group = Panel::create();
    page.group->setLayout(nullptr);
    page.group->setName("Controls");
    page.group->setBorder(TitledBorder::create());
    // Ends at x 370 and y 230, which leaves 10 units to the right and bottom of the 380 by 240
    // window.
    place(content, page.group, Point2D(10, 40), Dimension(360, 190));

    page.ok = Button::create("OK");
    place(page.group, page.ok, Point2D(20, 25));
    page.cancel = Button::create("Cancel");
    place(page.group, page.cancel, Point2D(100, 25));
    page.cancel->setEnabled(false);
    page.bypass = CheckBox::create("Bypass");
    place(page.group, page.bypass, Point2D(20, 85));
    page.up = BasicArrowButton::create(BasicArrowButton::kUp);
    place(page.group, page.up, Point2D(230, 25));
    page.down = BasicArrowButton::create(BasicArrowButton::kDown);
    place(page.group, page.down, Point2D(230, 50));
    page.knob = Knob::create();
    page.knob->setValue(50);
    // The knob's delegate gives it the size of "Knob.size" when it is added.
    page.group->add(ComponentRef(std::static_pointer_cast<AComponent>(page.knob)));
    page.knob->setLocation(Point2D(280, 25));
    page.level = Label::create("Level");
    place(page.group, page.level, Point2D(20, 135));
    page.level->setTooltipText("Output level");

    // The knob is listed as "Gain", the same name its value lines use. Layout lines follow this
    // order.
    page.widgets = {{"Controls", page.group}, {"OK", page.ok},       {"Cancel", page.cancel},
                    {"Bypass", page.bypass},  {"up", page.up},       {"down", page.down},
                    {"Gain", page.knob},      {"Level", page.level}, {"title", page.title}};

    // Calling an empty std::function throws, so without an output no listener is attached at all.
    if (output) {
        reportActions(page.ok, "OK", output);
        reportActions(page.cancel, "Cancel", output);
        reportActions(page.bypass, "Bypass", output);
        reportActions(page.up, "up", output);
        reportActions(page.down, "down", output);
        // A raw pointer, because a shared one held by the box's own listener would keep the box
        // alive forever.
        CheckBox* bypass = page.bypass.get();
        // Remembers the last reported state, since a change event need not mean that the selection
        // changed. If two events in a row find the box selected, only the first prints "selected
        // Bypass 1". The flag is shared so that copies of the listener see the same state, and it
        // starts at false to match a new, unselected box.
        auto selected = std::make_shared<bool>(false);
        page.bypass->addChangeListener([output, bypass, selected](void*, const DefaultButtonModell::ChangeEvent&) {
            if (bypass->isSelected() != *selected) {
                *selected = bypass->isSelected();
                output(std::string("selected Bypass ") + (*selected ? "1" : "0"));
            }
        });
        Knob* knob = page.knob.get();
        // Unlike the check box, this reports on every change event, even when the value is the
        // same as before.
        page.knob->addChangeListener([output, knob](void*, const DefaultBoundedRangeModel::ChangeEvent&) {
            output("value Gain " + number(knob->getValue()));
        });
    }
    return page;
}

std::vector<std::string> layoutLines(const ControlsPage& page)
{
    return layoutLines(page.window, page.widgets);
}

// The window's line comes first, then one per table entry. A window at (100, 50) of 380 by 240
// gives "layout window 100 50 380 240".
std::vector<std::string> layoutLines(const ToolkitWindow::Ptr& window,
                                     const std::vector<std::pair<std::string, AComponent::Ptr>>& widgets)
{
    std::vector<std::string> lines;
    auto line = [&lines](const std::string& name, const Point2D& origin, const Dimension& size) {
        lines.push_back("layout " + name + " " + number(origin.x) + " " + number(origin.y) + " " + number(size.width) +
                        " " + number(size.height));
    };
    const Rectangle bounds = window->getWindowBounds();
    line("window", bounds.getOrigin(), Dimension(bounds.getWidth(), bounds.getHeight()));
    // Converting the component's own corner (0, 0) gives its screen position however deeply it is
    // nested.
    for (const auto& [name, component] : widgets)
        line(name, component->convertPointToScreen(Point2D(0, 0)), component->getSize());
    return lines;
}

}  // namespace gallery
