#pragma once
// A draw context that passes every operation on, unchanged, to a wrapped draw context it keeps for
// its whole life, plus the painting helpers the toolkit's components need (fill a rectangle, draw a
// line, copy an area, narrow the clip, test a box against the clip). The helpers keep no state and
// go through this object's own operations, so they serve ScratchGraphics alike.
// Window thread only, like every draw context.

#include "vardun/tavik/drawing/IDrawContext.h"

namespace vardun::tavik::components {

class Graphics : public IDrawContext {
public:
    using Ptr = std::shared_ptr<Graphics>;

    explicit Graphics(IDrawContext::Ptr context) : m_context(std::move(context)) {}
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics() = default;

    const IDrawContext::Ptr& getWrappedContext() const { return m_context; }

    // ---- Helpers ----
    /// Adds the rectangle to the current path and fills (sub-paths already there are filled too).
    void fillRect(const Rectangle& r);
    /// A stroked line from (x1, y1) to (x2, y2), together with what is already on the path.
    void drawLine(const double& x1, const double& y1, const double& x2, const double& y2);
    /// Copies the wrapped context's pixels of the source rectangle to the rectangle moved by offset.
    void copyArea(const Rectangle& source, const Point2D& offset);
    /// Narrows the clip to its intersection with the rectangle; a rectangle that does not meet the
    /// clip leaves nothing visible until the state is restored.
    void intersectClip(const Rectangle& r);
    /// True when the rectangle meets the clip extents; a shared edge or corner counts, the not-set
    /// rectangle never meets.
    bool meetsClip(const Rectangle& r);

    // ---- Forwarded operations ----
    void moveTo(const Point2D& p) override { m_context->moveTo(p); }
    void lineTo(const Point2D& p) override { m_context->lineTo(p); }
    void relMoveTo(const Point2D& p) override { m_context->relMoveTo(p); }
    void relLineTo(const Point2D& p) override { m_context->relLineTo(p); }
    void closePath() override { m_context->closePath(); }
    void curveTo(const Point2D& c1, const Point2D& c2, const Point2D& end) override { m_context->curveTo(c1, c2, end); }
    void relCurveTo(const Point2D& c1, const Point2D& c2, const Point2D& end) override { m_context->relCurveTo(c1, c2, end); }
    void quadTo(const Point2D& control, const Point2D& end) override { m_context->quadTo(control, end); }
    void relQuadTo(const Point2D& control, const Point2D& end) override { m_context->relQuadTo(control, end); }
    void arc(const Point2D& centre, Coordinate radius, Coordinate angle1, Coordinate angle2) override { m_context->arc(centre, radius, angle1, angle2); }
    void arcNegative(const Point2D& centre, Coordinate radius, Coordinate angle1, Coordinate angle2) override { m_context->arcNegative(centre, radius, angle1, angle2); }
    void rect(const Rectangle& r, Coordinate cornerRadius) override { m_context->rect(r, cornerRadius); }
    void rect(const Rectangle& r) override { m_context->rect(r); }
    void fill() override { m_context->fill(); }
    void fillPreserve() override { m_context->fillPreserve(); }
    void stroke() override { m_context->stroke(); }
    void strokePreserve() override { m_context->strokePreserve(); }
    void drawSurface(const ISurface::Ptr& surface, double opacity) override { m_context->drawSurface(surface, opacity); }
    void setFont(const Font& font) override { m_context->setFont(font); }
    void setFontFace(const std::string& family) override { m_context->setFontFace(family); }
    void setFontWeight(Font::Weight weight) override { m_context->setFontWeight(weight); }
    void setFontSlant(Font::Slant slant) override { m_context->setFontSlant(slant); }
    void setFontSize(Coordinate size) override { m_context->setFontSize(size); }
    Font getCurrentFont() override { return m_context->getCurrentFont(); }
    void textPath(const std::string& text) override { m_context->textPath(text); }
    Coordinate getFontAscent() override { return m_context->getFontAscent(); }
    void setStrokeWidth(Coordinate width) override { m_context->setStrokeWidth(width); }
    Coordinate getStrokeWidth() override { return m_context->getStrokeWidth(); }
    void setFillColor(const ColorRGBA& color) override { m_context->setFillColor(color); }
    ColorRGBA getFillColor() override { return m_context->getFillColor(); }
    bool isStroked() override { return m_context->isStroked(); }
    bool isFilled() override { return m_context->isFilled(); }
    void setStrokeColor(const ColorRGBA& color) override { m_context->setStrokeColor(color); }
    ColorRGBA getStrokeColor() override { return m_context->getStrokeColor(); }
    void setDash(const Dash::Ptr& dash) override { m_context->setDash(dash); }
    Dash::Ptr getDash() override { return m_context->getDash(); }
    void disableDash() override { m_context->disableDash(); }
    void setLineCap(LineCapStyle cap) override { m_context->setLineCap(cap); }
    LineCapStyle getLineCap() override { return m_context->getLineCap(); }
    void setFillRule(FillRule rule) override { m_context->setFillRule(rule); }
    FillRule getFillRule() override { return m_context->getFillRule(); }
    void setFillPattern(const IPattern::Ptr& pattern) override { m_context->setFillPattern(pattern); }
    void setStrokePattern(const IPattern::Ptr& pattern) override { m_context->setStrokePattern(pattern); }
    void setLineJoin(LineJoin join) override { m_context->setLineJoin(join); }
    LineJoin getLineJoin() override { return m_context->getLineJoin(); }
    void setMiterLimit(double limit) override { m_context->setMiterLimit(limit); }
    double getMiterLimit() override { return m_context->getMiterLimit(); }
    void save() override { m_context->save(); }
    void restore() override { m_context->restore(); }
    Point2D getCurrentPoint() override { return m_context->getCurrentPoint(); }
    bool hasCurrentPoint() override { return m_context->hasCurrentPoint(); }
    void clip() override { m_context->clip(); }
    void resetClip() override { m_context->resetClip(); }
    Rectangle clipExtents() override { return m_context->clipExtents(); }
    void clip(const Rectangle& r) override { m_context->clip(r); }
    void newSubPath() override { m_context->newSubPath(); }
    Rectangle textExtents(const std::string& text) override { return m_context->textExtents(text); }
    TextExtents getTextExtents(const std::string& text) override { return m_context->getTextExtents(text); }
    Path::Ptr copyPath() override { return m_context->copyPath(); }
    Path::Ptr copyPathFlat() override { return m_context->copyPathFlat(); }
    void appendPath(const Path::Ptr& path) override { m_context->appendPath(path); }
    ISurface::Ptr getSurface() override { return m_context->getSurface(); }
    Rectangle pathExtents() override { return m_context->pathExtents(); }
    void copyTo(const IDrawContext::Ptr& destination) override { m_context->copyTo(destination); }
    bool inStroke(const Point2D& p) override { return m_context->inStroke(p); }
    bool inFill(const Point2D& p) override { return m_context->inFill(p); }
    void clone(const IDrawContext::Ptr& destination) override { m_context->clone(destination); }
    void copyAreaTo(const IDrawContext::Ptr& destination, const Rectangle& area, const Point2D& position) override { m_context->copyAreaTo(destination, area, position); }
    void translate(const Point2D& offset) override { m_context->translate(offset); }
    void scale(const Point2D& factors) override { m_context->scale(factors); }
    void rotate(Coordinate angle) override { m_context->rotate(angle); }
    void identityMatrix() override { m_context->identityMatrix(); }
    void transform(const math::Matrix& matrix) override { m_context->transform(matrix); }
    void getMatrix(math::Matrix& out) override { m_context->getMatrix(out); }
    void setMatrix(const math::Matrix& matrix) override { m_context->setMatrix(matrix); }
    void deviceToUser(Point2D& inOut) override { m_context->deviceToUser(inOut); }
    void userToDevice(Point2D& inOut) override { m_context->userToDevice(inOut); }
    void deviceToUserDistance(Point2D& inOut) override { m_context->deviceToUserDistance(inOut); }
    void userToDeviceDistance(Point2D& inOut) override { m_context->userToDeviceDistance(inOut); }

private:
    IDrawContext::Ptr m_context;
};

}  // namespace vardun::tavik::components
