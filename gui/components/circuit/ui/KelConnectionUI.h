#pragma once
// The delegates of the six connection kinds: one straight line from the centre of the source to the
// centre of the target, cut away inside end nodes' discs, stroked with the kind's style (its hover
// style while the pointer is over it). A point hits the connection when it lies strictly inside the
// bounds and nearer than "KelConnection.hitDistance" to the line through the two centres. The bounds
// reach one stroke width beyond the box of the two centres (adjustBounds).
//
// Every kind hears the mouse (hover, clicks to the controller) and has "remove" in its menu. Links
// that only hold a part in place take that part with them: a port's link removes its processor (a
// port never goes alone), a knob's link removes the knob. Parameter connections add "show
// details...", "add operator" and "remove operator". Window thread only.

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>

#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/ui/KelComponentUI.h"
#include "vardun/tavik/svg/style/Style.h"

namespace vardun::tavik::components::events {
class MouseEvent;
}

namespace kel::gui::components::ui {

class KelConnectionUIBase : public KelComponentUI {
public:
    /// Client property of a parameter connection: its "remove operator" submenu (a Menu::Ptr).
    static constexpr const char* kRemoveMenuKey = "kelParameterConnection.ops.removemenu";

    struct Line {
        vardun::tavik::Point2D start;
        vardun::tavik::Point2D end;
    };

    /// What the menu's "remove" takes out: the link itself, or the part at one of its ends.
    enum class Removes { kLink, kSource, kTarget };

    KelConnectionUIBase(const char* styleKey, const char* hoverStyleKey, Removes removes, bool parameterMenu)
        : m_styleKey(styleKey), m_hoverStyleKey(hoverStyleKey), m_removes(removes), m_parameterMenu(parameterMenu)
    {
    }

    /// Grows `bounds` by the current style's stroke width on every side (an unset width counts 0).
    virtual void adjustBounds(vardun::tavik::Rectangle& bounds, const std::shared_ptr<KelConnection>& connection);

    bool contains(const AComponent& component, const vardun::tavik::Point2D& point) const override;
    void draw(const ContextPtr& context, AComponent& component) override;
    /// The current style's stroke colour when it is a solid one: the line is all that draw puts down.
    bool getSingleInk(const AComponent& component, vardun::tavik::ColorRGBA& colour) const override;
    /// Whether `area` comes near the line between the two centres: within the wider style's width
    /// (as a square end reaches, at least cairo's default width) and a pixel and a half of
    /// antialiasing. A long slanted link's bounds are mostly empty.
    bool mayInk(const AComponent& component, const vardun::tavik::Rectangle& area) const override;
    /// The line between the centres in up to eight pieces, each piece's box grown by the margin of
    /// mayInk: a slanted link's ink covers a fraction of its bounds.
    void getInkCover(const AComponent& component, std::vector<vardun::tavik::Rectangle>& cover) const override;
    void fillPopupMenu(const MenuPtr& menu, const ViewPtr& view, const KelPtr& component) override;
    void installDefaults(AComponent& component) override;
    void installListeners(AComponent& component) override;

    /// Centre of source and target in the parent's coordinates; false when an end is missing.
    static bool getLine(const KelConnection& connection, Line& line);
    const vardun::tavik::svg::Style& getCurrentStyle() const { return m_hovered ? m_hoverStyle : m_style; }
    const vardun::tavik::svg::Style& getStyle() const { return m_style; }
    const vardun::tavik::svg::Style& getHoverStyle() const { return m_hoverStyle; }
    bool isHovered() const { return m_hovered; }
    Removes getRemoves() const { return m_removes; }
    void onMouseEvent(const vardun::tavik::components::events::MouseEvent& event);
    /// Fills the "remove operator" submenu of `connection` from the controller's list.
    static void refillRemoveOperatorMenu(const ViewPtr& view, const std::shared_ptr<KelConnection>& connection);

private:
    /// How far from the line between the centres its ink may reach.
    double inkMargin() const;

    const char* m_styleKey;
    const char* m_hoverStyleKey;
    Removes m_removes;
    bool m_parameterMenu;
    bool m_hovered = false;
    vardun::tavik::svg::Style m_style;
    vardun::tavik::svg::Style m_hoverStyle;
};

/// The style keys of each connection kind.
template <class Tag>
struct ConnectionStyleKeys;
#define KEL_CONNECTION_KEYS(TAG, PREFIX)                                    \
    template <>                                                             \
    struct ConnectionStyleKeys<connectionTypes::TAG> {                      \
        static constexpr const char* kStyle = PREFIX "Cn.style";            \
        static constexpr const char* kHoverStyle = PREFIX "Cn.hoverStyle";  \
    };
KEL_CONNECTION_KEYS(IO, "IO")
KEL_CONNECTION_KEYS(ProcessorInput, "ProcessorInput")
KEL_CONNECTION_KEYS(ProcessorOutput, "ProcessorOutput")
KEL_CONNECTION_KEYS(ProcessorParameter, "ProcessorParameter")
KEL_CONNECTION_KEYS(Parameter, "Parameter")
KEL_CONNECTION_KEYS(ParameterOP, "ParameterOP")
#undef KEL_CONNECTION_KEYS

/// The part a kind's "remove" takes out. A processor's links to its ports run port -> processor
/// (inputs) and processor -> port (outputs); a knob is the target of its owner's link.
template <class Tag>
constexpr KelConnectionUIBase::Removes removesFor()
{
    using Removes = KelConnectionUIBase::Removes;
    if constexpr (std::is_same_v<Tag, connectionTypes::ProcessorOutput>)
        return Removes::kSource;
    else if constexpr (std::is_same_v<Tag, connectionTypes::ProcessorInput> ||
                       std::is_same_v<Tag, connectionTypes::ProcessorParameter> ||
                       std::is_same_v<Tag, connectionTypes::ParameterOP>)
        return Removes::kTarget;
    else
        return Removes::kLink;
}

template <class Tag>
class KelConnectionUI : public KelConnectionUIBase {
public:
    KelConnectionUI()
        : KelConnectionUIBase(ConnectionStyleKeys<Tag>::kStyle, ConnectionStyleKeys<Tag>::kHoverStyle, removesFor<Tag>(),
                              std::is_same_v<Tag, connectionTypes::Parameter>)
    {
    }

    static std::shared_ptr<KelConnectionUI> create()
    {
        auto ui = std::make_shared<KelConnectionUI>();
        ui->setSelf(ui);
        return ui;
    }
};

}  // namespace kel::gui::components::ui
