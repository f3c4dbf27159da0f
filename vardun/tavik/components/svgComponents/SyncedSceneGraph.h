#pragma once
// A scene graph shared between threads: every operation takes this wrapper's own recursive lock
// (30 s timed-lock rule, DeadLockException when it cannot be had), forwards the call unchanged to
// the wrapped scene graph and releases the lock, also when the call throws. The SVG component hands
// it to its element proxies and delegates (as SvgComponent::SyncedSceneGraph). The lock orders only
// the callers of one wrapper; two wrappers of the same graph do not exclude each other.

#include "vardun/tavik/svg/graphicElements/ISceneGraph.h"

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

    svg::graphicElements::ISceneGraph::Ptr sceneGraph;
    std::recursive_timed_mutex lock;
};

}  // namespace vardun::tavik::components
