#pragma once
// A scene graph shared between threads: every operation takes this wrapper's own recursive lock
// (30 s timed-lock rule, DeadLockException when it cannot be had), forwards the call unchanged to
// the wrapped scene graph and releases the lock, also when the call throws. The SVG component hands
// it to its element proxies and delegates (as SvgComponent::SyncedSceneGraph). The lock orders only
// the callers of one wrapper; two wrappers of the same graph do not exclude each other.
// The wrapper counts the calls that may change the drawing (styles, transformations, visibility, the
// process list, and the handing out of a style or transformation that can be changed in place), so
// that a picture of the drawing knows when it is out of date. It also keeps a look key: the count of
// those changes other than visibility, and a hash of the visibility that the calls so far set, which
// comes back to its value when an element is shown again as before (a mark that blinks), so that a
// picture kept for each look can be told apart without drawing.

#include "vardun/tavik/svg/graphicElements/ISceneGraph.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace vardun::tavik::components {

struct SyncedSceneGraph : svg::graphicElements::ISceneGraph {
    using Ptr = std::shared_ptr<SyncedSceneGraph>;
    using ElementList = svg::graphicElements::ElementList;
    using TransformationPtr = svg::graphicElements::TransformationPtr;
    using Style = svg::Style;

    SyncedSceneGraph() = default;
    explicit SyncedSceneGraph(svg::graphicElements::ISceneGraph::Ptr graph) : sceneGraph(std::move(graph)) {}

    void clearProcessList() override;
    void clearBoundingBoxes() override;
    void updateBoundingBoxes(double width, double height) override;
    void computeBoundingBoxes(double width, double height) override;
    IDrawable::Ptr getRootElement() override;
    void draw(const IDrawContext::Ptr& context) override;
    bool setTransformation(const IDrawable::Ptr& element, const math::Matrix& matrix) override;
    bool setStyle(const IDrawable::Ptr& element, const Style& style) override;
    bool setTransformationRef(const IDrawable::Ptr& element, const TransformationPtr& matrix) override;
    bool setStyleRef(const IDrawable::Ptr& element, const Style::Ptr& style) override;
    TransformationPtr getTransformationRef(const IDrawable::Ptr& element) override;
    math::Matrix getTransformation(const IDrawable::Ptr& element) override;
    Style getStyle(const IDrawable::Ptr& element) override;
    Style getComputedStyle(const IDrawable::Ptr& element) override;
    math::Matrix getComputedTransformation(const IDrawable::Ptr& element) override;
    Style::Ptr getStyleRef(const IDrawable::Ptr& element) override;
    void getRelatives(const IDrawable::Ptr& element, ElementList& result, bool deep) override;
    void getRelativesByTag(const IDrawable::Ptr& element, const std::string& tag, ElementList& result,
                           bool deep) override;
    void getRelativesByClass(const IDrawable::Ptr& element, const std::string& classKey, ElementList& result,
                             bool deep) override;
    void getRelativesById(const IDrawable::Ptr& element, const std::string& idKey, ElementList& result,
                          bool deep) override;
    void getClassNames(const IDrawable::Ptr& element, std::vector<std::string>& result) override;
    void getElementsByClass(const std::string& classKey, ElementList& result) override;
    void getElementsByTag(const std::string& tag, ElementList& result) override;
    void getElementsBySelector(const std::string& selector, ElementList& result) override;
    std::string getTagName(const IDrawable::Ptr& element) override;
    std::string getIdName(const IDrawable::Ptr& element) override;
    IDrawable::Ptr getElementById(const std::string& idKey) override;
    Rectangle getBoundingBox(const IDrawable::Ptr& element) override;
    void setVisible(const IDrawable::Ptr& element, bool shown) override;
    bool isVisible(const IDrawable::Ptr& element) override;

    /// The calls so far that may have changed the drawing. Any thread.
    std::uint64_t changeCount() const { return m_changes.load(std::memory_order_acquire); }

    /// What the drawing looks like as far as the calls through this wrapper tell: two equal looks
    /// draw the same pixels. `shapes` counts every change but those of visibility; `visibility`
    /// hashes the shown or hidden state each setVisible left on its element (a later call on an
    /// element above it overrides it, as in the graph), so hiding and showing an element again
    /// gives the look back.
    struct Look {
        std::uint64_t shapes = 0;
        std::uint64_t visibility = 0;
        bool operator==(const Look& other) const { return shapes == other.shapes && visibility == other.visibility; }
        bool operator!=(const Look& other) const { return !(*this == other); }
    };
    /// Under the lock. Any thread.
    Look look();
    /// The transformation of `element` (set or handed out) no longer counts as a change: for an
    /// element that a picture of the drawing leaves out. Empty counts every element again.
    void setUncounted(const IDrawable::Ptr& element);

    svg::graphicElements::ISceneGraph::Ptr sceneGraph;
    std::recursive_timed_mutex lock;

private:
    void count(const IDrawable::Ptr& element);

    std::atomic<std::uint64_t> m_changes{0};
    std::uint64_t m_shapeChanges = 0;  // under the lock
    // The state the calls to setVisible left on each element they named (an element named by a
    // later call above it is dropped: its state came from that call), and the hash of those
    // entries. Keys are compared only, never followed. Under the lock.
    std::unordered_map<const IDrawable*, bool> m_visibilitySet;
    std::uint64_t m_visibilityHash = 0;
    /// Compared only, never followed: the element may be gone.
    const IDrawable* m_uncounted = nullptr;
};

}  // namespace vardun::tavik::components
