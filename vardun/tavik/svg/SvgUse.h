#pragma once
// The use element: when the document is initialised it repeats the element its href names ("#id").
// Its reference element draws the target with the target's style completed by the use's own; below
// it hangs a copy of the target's structure made of reference elements that share the originals'
// styles and transformations.
//
// A use that leads back to itself (its target contains it, or contains a use whose target contains
// it, and so on) stays empty, as do uses that would take the document past kMaxReferenceCopies
// reference copies (repeated nesting of uses grows exponentially).

#include "vardun/tavik/svg/SvgObject.h"
#include "vardun/tavik/svg/graphicElements/content/RefElement.h"

#include <unordered_set>

namespace vardun::tavik::svg {

class SvgUse : public SvgObject {
public:
    struct HRef_tag {};
    using SvgObject::set;

    static constexpr std::size_t kMaxReferenceCopies = 100000;

    static std::shared_ptr<SvgUse> create(SvgRoot* root);
    static void registerAttributes(SvgReader& reader);

    /// The expansion (see the class comment).
    void init() override;
    graphicElements::GraphicElement::Ptr getGraphicElement() override { return m_reference; }
    virtual void set(const std::string& value, HRef_tag) { m_href = value; }

    const std::string& getHref() const { return m_href; }
    const graphicElements::RefElement::Ptr& getReferenceElement() const { return m_reference; }

    /// The reference elements of the document's uses that lead back to themselves.
    static std::unordered_set<const IDrawable*> findCyclicUses(const SvgRoot& root,
                                                              graphicElements::SceneGraph& graph);

private:
    SvgUse() : m_reference(graphicElements::RefElement::create()) {}

    std::string m_href;
    const graphicElements::RefElement::Ptr m_reference;
};

}  // namespace vardun::tavik::svg
