#include "vardun/tavik/components/svgComponents/SyncedSceneGraph.h"

#include "vardun/com/threads/TimedLock.h"

namespace vardun::tavik::components {

// Every operation: the lock (30 s), then the same call on the wrapped graph; the guard releases
// the lock also when the call throws.
#define SYNCED_CALL(call) \
    auto guard = VARDUN_TIMED_LOCK(lock, vardun::com::kLockWaitDefault); \
    return sceneGraph->call

// The same for a call that may change what the graph draws: counted first, under the lock.
#define SYNCED_CHANGE(element, call) \
    auto guard = VARDUN_TIMED_LOCK(lock, vardun::com::kLockWaitDefault); \
    count(element); \
    return sceneGraph->call

namespace {

/// One visibility entry's share of the hash: the element's address and its state, mixed so that
/// entries of nearby addresses spread over all bits.
std::uint64_t visibilityEntry(const IDrawable* element, bool shown)
{
    std::uint64_t x = reinterpret_cast<std::uintptr_t>(element) * 2 + (shown ? 1 : 0);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}

}  // namespace

void SyncedSceneGraph::count(const IDrawable::Ptr& element)
{
    if (!element || element.get() != m_uncounted) {
        m_changes.fetch_add(1, std::memory_order_release);
        ++m_shapeChanges;
    }
}

SyncedSceneGraph::Look SyncedSceneGraph::look()
{
    auto guard = VARDUN_TIMED_LOCK(lock, vardun::com::kLockWaitDefault);
    return Look{m_shapeChanges, m_visibilityHash};
}

void SyncedSceneGraph::setUncounted(const IDrawable::Ptr& element)
{
    auto guard = VARDUN_TIMED_LOCK(lock, vardun::com::kLockWaitDefault);
    m_uncounted = element.get();
}

void SyncedSceneGraph::clearProcessList()
{
    SYNCED_CHANGE(IDrawable::Ptr(), clearProcessList());
}

void SyncedSceneGraph::clearBoundingBoxes()
{
    SYNCED_CALL(clearBoundingBoxes());
}

void SyncedSceneGraph::updateBoundingBoxes(double width, double height)
{
    SYNCED_CALL(updateBoundingBoxes(width, height));
}

void SyncedSceneGraph::computeBoundingBoxes(double width, double height)
{
    SYNCED_CALL(computeBoundingBoxes(width, height));
}

IDrawable::Ptr SyncedSceneGraph::getRootElement()
{
    SYNCED_CALL(getRootElement());
}

void SyncedSceneGraph::draw(const IDrawContext::Ptr& context)
{
    SYNCED_CALL(draw(context));
}

bool SyncedSceneGraph::setTransformation(const IDrawable::Ptr& element, const math::Matrix& matrix)
{
    SYNCED_CHANGE(element, setTransformation(element, matrix));
}

bool SyncedSceneGraph::setStyle(const IDrawable::Ptr& element, const Style& style)
{
    SYNCED_CHANGE(IDrawable::Ptr(), setStyle(element, style));
}

bool SyncedSceneGraph::setTransformationRef(const IDrawable::Ptr& element, const TransformationPtr& matrix)
{
    SYNCED_CHANGE(element, setTransformationRef(element, matrix));
}

bool SyncedSceneGraph::setStyleRef(const IDrawable::Ptr& element, const Style::Ptr& style)
{
    SYNCED_CHANGE(IDrawable::Ptr(), setStyleRef(element, style));
}

svg::graphicElements::TransformationPtr SyncedSceneGraph::getTransformationRef(const IDrawable::Ptr& element)
{
    SYNCED_CHANGE(element, getTransformationRef(element));
}

math::Matrix SyncedSceneGraph::getTransformation(const IDrawable::Ptr& element)
{
    SYNCED_CALL(getTransformation(element));
}

svg::Style SyncedSceneGraph::getStyle(const IDrawable::Ptr& element)
{
    SYNCED_CALL(getStyle(element));
}

svg::Style SyncedSceneGraph::getComputedStyle(const IDrawable::Ptr& element)
{
    SYNCED_CALL(getComputedStyle(element));
}

math::Matrix SyncedSceneGraph::getComputedTransformation(const IDrawable::Ptr& element)
{
    SYNCED_CALL(getComputedTransformation(element));
}

svg::Style::Ptr SyncedSceneGraph::getStyleRef(const IDrawable::Ptr& element)
{
    SYNCED_CHANGE(IDrawable::Ptr(), getStyleRef(element));
}

void SyncedSceneGraph::getRelatives(const IDrawable::Ptr& element, ElementList& result, bool deep)
{
    SYNCED_CALL(getRelatives(element, result, deep));
}

void SyncedSceneGraph::getRelativesByTag(const IDrawable::Ptr& element, const std::string& tag, ElementList& result, bool deep)
{
    SYNCED_CALL(getRelativesByTag(element, tag, result, deep));
}

void SyncedSceneGraph::getRelativesByClass(const IDrawable::Ptr& element, const std::string& classKey, ElementList& result, bool deep)
{
    SYNCED_CALL(getRelativesByClass(element, classKey, result, deep));
}

void SyncedSceneGraph::getRelativesById(const IDrawable::Ptr& element, const std::string& idKey, ElementList& result, bool deep)
{
    SYNCED_CALL(getRelativesById(element, idKey, result, deep));
}

void SyncedSceneGraph::getClassNames(const IDrawable::Ptr& element, std::vector<std::string>& result)
{
    SYNCED_CALL(getClassNames(element, result));
}

void SyncedSceneGraph::getElementsByClass(const std::string& classKey, ElementList& result)
{
    SYNCED_CALL(getElementsByClass(classKey, result));
}

void SyncedSceneGraph::getElementsByTag(const std::string& tag, ElementList& result)
{
    SYNCED_CALL(getElementsByTag(tag, result));
}

void SyncedSceneGraph::getElementsBySelector(const std::string& selector, ElementList& result)
{
    SYNCED_CALL(getElementsBySelector(selector, result));
}

std::string SyncedSceneGraph::getTagName(const IDrawable::Ptr& element)
{
    SYNCED_CALL(getTagName(element));
}

std::string SyncedSceneGraph::getIdName(const IDrawable::Ptr& element)
{
    SYNCED_CALL(getIdName(element));
}

IDrawable::Ptr SyncedSceneGraph::getElementById(const std::string& idKey)
{
    SYNCED_CALL(getElementById(idKey));
}

Rectangle SyncedSceneGraph::getBoundingBox(const IDrawable::Ptr& element)
{
    SYNCED_CALL(getBoundingBox(element));
}

void SyncedSceneGraph::setVisible(const IDrawable::Ptr& element, bool shown)
{
    auto guard = VARDUN_TIMED_LOCK(lock, vardun::com::kLockWaitDefault);
    m_changes.fetch_add(1, std::memory_order_release);
    if (element) {
        // The graph writes the state on the element and everything below it: entries of those
        // below no longer decide anything.
        ElementList below;
        sceneGraph->getRelatives(element, below, true);
        auto forget = [this](const IDrawable* e) {
            const auto found = m_visibilitySet.find(e);
            if (found == m_visibilitySet.end())
                return;
            m_visibilityHash ^= visibilityEntry(e, found->second);
            m_visibilitySet.erase(found);
        };
        for (const auto& e : below)
            forget(e.get());
        forget(element.get());
        m_visibilitySet.emplace(element.get(), shown);
        m_visibilityHash ^= visibilityEntry(element.get(), shown);
    }
    sceneGraph->setVisible(element, shown);
}

bool SyncedSceneGraph::isVisible(const IDrawable::Ptr& element)
{
    SYNCED_CALL(isVisible(element));
}

#undef SYNCED_CALL

}  // namespace vardun::tavik::components
