/*
 * Keeps a document's objects and answers lookups by id. The reader's signal calls registerObject
 * for each object, initObjects then runs their init, and after that the queued requests are
 * answered. Requests made while reading or during init wait in the queue, so they can name objects
 * that come later.
 */
#include "vardun/tavik/svg/SvgRoot.h"

#include "vardun/tavik/svg/SvgReader.h"
#include "vardun/tavik/svg/values/ValueParsers.h"

namespace vardun::tavik::svg {

SvgRoot::Ptr SvgRoot::create(const SceneGraphPtr& sceneGraph, bool withDefaultStyle)
{
    Ptr root(new SvgRoot());
    root->setSelf(root);
    if (sceneGraph) {
        root->setRelatedSceneGraph(sceneGraph);
        if (withDefaultStyle)
            root->giveDefaultStyle();
    }
    return root;
}

SvgRoot::Ptr SvgRoot::createInDocument(SvgRoot* document, bool withDefaultStyle)
{
    Ptr root(new SvgRoot());
    root->setSelf(root);
    if (document && document != root.get()) {
        root->joinDocument(document);
        if (withDefaultStyle)
            root->giveDefaultStyle();
    }
    return root;
}

void SvgRoot::giveDefaultStyle()
{
    Style style = Style::DEFAULT_STYLE;
    style.setStrokePattern(nullptr);
    setStyle(style);
}

void SvgRoot::set(const std::string& value, Viewbox_tag) { parseViewBox(value, m_viewBox); }

void SvgRoot::set(const units::Unit& value, Height_tag) { m_height = value.solve(0.0); }

void SvgRoot::set(const units::Unit& value, Width_tag) { m_width = value.solve(0.0); }

void SvgRoot::registerAttributes(SvgReader& reader)
{
    reader.registerAttribute<units::Unit, Width_tag, SvgRoot>("width");
    reader.registerAttribute<units::Unit, Height_tag, SvgRoot>("height");
    reader.registerAttribute<std::string, Viewbox_tag, SvgRoot>("viewBox");
}

void SvgRoot::registerObject(const SvgObject::Ptr& object, const std::string& tagName)
{
    object->setTagName(tagName);
    // The id is read back from the scene graph, so the id attribute must have been set before the
    // object is registered.
    const std::string idKey = object->getIdName();
    if (!idKey.empty())
        m_idMap.emplace(idKey, object);
    // The root stays out of its own list: a shared pointer to itself would keep it alive forever.
    if (object.get() != this)
        m_objects.push_back(object);
}

void SvgRoot::initObjects()
{
    // An init must not register objects, since growing the list would break this loop.
    for (const auto& object : m_objects)
        object->init();
    // Set before the queue is worked off, so a request made inside a callback is answered at once.
    m_initialised = true;
    processRequests();
}

void SvgRoot::requestObject(const std::string& idKey, const Request& callback)
{
    m_requests.emplace_back(idKey, callback);
    if (m_initialised)
        processRequests();
}

void SvgRoot::processRequests()
{
    while (!m_requests.empty()) {
        // Taken off the queue before the callback runs, because the callback may queue and process
        // further requests.
        const auto request = std::move(m_requests.back());
        m_requests.pop_back();
        const auto found = m_idMap.find(request.first);
        if (found == m_idMap.end())
            continue;
        if (const auto object = found->second.lock())
            request.second(object);
    }
}

}  // namespace vardun::tavik::svg
