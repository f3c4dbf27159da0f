#pragma once
// The drawn delegate of the IO nodes: processor inputs and outputs, the circuit's entries and exits.
// A circle stroked in the kind's foreground and filled with its background colour (or the kind's
// image), a soft ring (radial gradient) while IO flag bit 1 marks the IO active, and the IO's label
// centred. Values come from the UI store under the kind's prefix at every installation; the radius
// follows the store through the cached readers. IO nodes keep the node's connection gesture and
// offer no "remove". Window thread only.

#include <memory>
#include <string>

#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/ui/KelNodeUI.h"
#include "vardun/tavik/drawing/IPattern.h"
#include "vardun/tavik/svg/style/Style.h"

namespace kel::gui::components::ui {

/// Text in the font cache's glyph maps, from the current point.
void drawGlyphText(const vardun::tavik::IDrawContext::Ptr& context, const std::string& text);
vardun::tavik::Rectangle getGlyphTextBounds(const vardun::tavik::IDrawContext::Ptr& context, const std::string& text);

/// What distinguishes the four IO kinds.
struct IOKind {
    const char* prefix;
    bool hasDisplayStyle;
    const double& (*radius)(const double&);
};

/// The IO delegate's code, shared by the four kinds.
class KelIOUIBase : public KelNodeUI {
public:
    explicit KelIOUIBase(const IOKind& kind) : m_kind(kind) {}

    void installUI(AComponent& component) override;
    void draw(const ContextPtr& context, AComponent& component) override;
    void fillPopupMenu(const MenuPtr&, const ViewPtr&, const KelPtr&) override {}
    double getRadius(const AComponent& component) const override;
    virtual void drawDisplayText(const ContextPtr& context, KelIO& io);

    const vardun::tavik::svg::Style& getDisplayStyle() const { return m_displayStyle; }
    const vardun::tavik::IPattern::Ptr& getActivePattern() const { return m_activePattern; }

private:
    IOKind m_kind;
    vardun::tavik::svg::Style m_displayStyle;
    vardun::tavik::IPattern::Ptr m_activePattern;
};

/// The kind of each IO tag.
template <class Tag>
const IOKind& ioKind();
template <>
const IOKind& ioKind<ioTypes::Input>();
template <>
const IOKind& ioKind<ioTypes::Output>();
template <>
const IOKind& ioKind<ioTypes::Entry>();
template <>
const IOKind& ioKind<ioTypes::Exit>();

template <class Tag>
class KelIOUI : public KelIOUIBase {
public:
    KelIOUI() : KelIOUIBase(ioKind<Tag>()) {}

    static std::shared_ptr<KelIOUI> create()
    {
        auto ui = std::make_shared<KelIOUI>();
        ui->setSelf(ui);
        return ui;
    }
};

}  // namespace kel::gui::components::ui
