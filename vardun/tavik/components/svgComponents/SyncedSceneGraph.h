#pragma once
// A scene graph shared between threads: every operation takes this wrapper's own recursive lock
// (30 s timed-lock rule, DeadLockException when it cannot be had), forwards the call unchanged to
// the wrapped scene graph and releases the lock, also when the call throws. The SVG component hands
// it to its element proxies and delegates (as SvgComponent::SyncedSceneGraph). The lock orders only
// the callers of one wrapper; two wrappers of the same graph do not exclude each other.
// The wrapper counts the calls that may change the drawing (styles, transformations, visibility, the
// process list, and the handing out of a style or transformation that can be changed in place), so
// that a picture of the drawing knows when it is out of date.

#include "vardun/tavik/svg/graphicElements/ISceneGraph.h"

#include <atomic>
#include <cstdint>
#include <mutex>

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
    /// The transformation of `element` (set or handed out) no longer counts as a change: for an
    /// element that a picture of the drawing leaves out. Empty counts every element again.
    void setUncounted(const IDrawable::Ptr& element);

    svg::graphicElements::ISceneGraph::Ptr sceneGraph;
    std::recursive_timed_mutex lock;

private:
    void count(const IDrawable::Ptr& element);

    std::atomic<std::uint64_t> m_changes{0};
    /// Compared only, never followed: the element may be gone.
    const IDrawable* m_uncounted = nullptr;
};

}  // namespace vardun::tavik::components
