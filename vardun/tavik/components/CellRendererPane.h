#pragma once
// An invisible container through which list UIs draw their cells: one renderer component is placed
// on each cell's rectangle, drawn, and parked again, without ever showing up as a child of the list.

#include "vardun/tavik/components/AContainer.h"

namespace vardun::tavik::components {

class CellRendererPane : public AContainer {
public:
    static std::shared_ptr<CellRendererPane> create() { return createComponent<CellRendererPane>(); }

    void draw(const ContextPtr&) override {}
    void postConstructor() override;
    /// Does nothing: placing renderer components must not relayout the list.
    void invalidate() override {}
    void paint(const ContextPtr&) override {}
    /// Empty result when the component already is in this pane.
    Ptr addImpl(const ComponentRef& child, int index, const vardun::com::ArbitraryType::Ptr& constraint) override;

    /// Draws `component` on `rectangle` of `container`'s context, then parks it outside every visible
    /// area. Without a component, fills the rectangle with the container's background.
    virtual void paintComponent(const ContextPtr& context, const Ptr& component, const std::shared_ptr<AContainer>& container,
                                const Rectangle& rectangle, bool validate);

protected:
    friend class AComponent;
    CellRendererPane();
};

}  // namespace vardun::tavik::components
