#pragma once
// The object of a document's outermost element (whatever its tag) and of nested svg elements. The
// document root keeps every object of the document alive (in registration order: the post-order of
// the tree), files the objects by id (the first object of an id keeps it), queues requests for
// objects by id until the document is complete, and holds the document's folder and size.
// Nested svg elements are roots of their own that only act as containers.

#include "vardun/tavik/geometry/Rectangle.h"
#include "vardun/tavik/svg/SvgCompound.h"
#include "vardun/tavik/svg/units/Unit.h"

#include <cstddef>
#include <functional>
#include <map>
#include <unordered_set>
#include <vector>

namespace vardun::tavik::svg {

class SvgRoot : public SvgCompound {
public:
    using Ptr = std::shared_ptr<SvgRoot>;
    using Request = std::function<void(const SvgObject::Ptr&)>;

    /// What the use elements of one document share while they expand: the reference elements of the
    /// uses that lead back to themselves (found once, before the first expansion), and the number
    /// of reference copies made so far.
    struct UseExpansion {
        bool cyclesFound = false;
        std::unordered_set<const IDrawable*> cyclicUses;
        std::size_t copiesMade = 0;
    };

    struct Width_tag {};
    struct Height_tag {};
    struct Viewbox_tag {};
    using SvgObject::set;

    /// A document root; files its element in the graph (when given) and, with the flag, gives it the
    /// default style without a stroke paint.
    static Ptr create(const SceneGraphPtr& sceneGraph, bool withDefaultStyle);
    /// A root inside the document of the given object (its root and scene graph).
    static Ptr createInDocument(SvgRoot* document, bool withDefaultStyle);
    /// The reader's creator for nested svg elements.
    static Ptr create(SvgRoot* document) { return createInDocument(document, false); }

    void init() override {}
    virtual void set(const std::string& value, Viewbox_tag);
    virtual void set(const units::Unit& value, Height_tag);
    virtual void set(const units::Unit& value, Width_tag);
    static void registerAttributes(SvgReader& reader);

    /// The slot of the reader's object-created signal: tag name, id, object list.
    void registerObject(const SvgObject::Ptr& object, const std::string& tagName);
    /// Every registered object's init, then the queued requests.
    void initObjects();
    /// Queues the request; resolves at once when the document is already initialised.
    void requestObject(const std::string& idKey, const Request& callback);
    /// Answers the requests, last queued first; an unknown id drops its request.
    void processRequests();

    const std::vector<SvgObject::Ptr>& getObjects() const { return m_objects; }
    bool isInitialised() const { return m_initialised; }
    const std::string& getFolder() const { return m_folder; }
    void setFolder(const std::string& folder) { m_folder = folder; }
    /// The document's size in user units (0 for an absent attribute or a percentage).
    double getWidth() const { return m_width; }
    double getHeight() const { return m_height; }
    const Rectangle& getViewBox() const { return m_viewBox; }
    UseExpansion& getUseExpansion() { return m_useExpansion; }

private:
    SvgRoot() = default;
    void giveDefaultStyle();

    std::vector<SvgObject::Ptr> m_objects;
    std::map<std::string, std::weak_ptr<SvgObject>> m_idMap;
    bool m_initialised = false;
    std::vector<std::pair<std::string, Request>> m_requests;
    std::string m_folder;
    double m_width = 0.0;
    double m_height = 0.0;
    Rectangle m_viewBox;
    UseExpansion m_useExpansion;
};

}  // namespace vardun::tavik::svg
