#pragma once
// The draw context over one cairo context, created on a cairo surface that it keeps alive. It makes
// its fill paint cairo's source just before a fill and its stroke paint just before a stroke, and
// remembers which one is the source so that a run of fills (or strokes) sets it once. A new context
// has no fill and no stroke paint and the font "arial" at 11.

#include "vardun/tavik/cairo/CairoPatternBase.h"
#include "vardun/tavik/cairo/CairoSurface.h"
#include "vardun/tavik/cairo/ImageLineStroke.h"
#include "vardun/tavik/drawing/IDrawContext.h"

#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace vardun::tavik {

class CairoDrawContext : public IDrawContext {
public:
    using Ptr = std::shared_ptr<CairoDrawContext>;

    /// Raises std::runtime_error with cairo's status text when no context can be made on the surface.
    explicit CairoDrawContext(const CairoSurface::Ptr& surface);
    CairoDrawContext(const CairoDrawContext&) = delete;
    CairoDrawContext& operator=(const CairoDrawContext&) = delete;
    virtual ~CairoDrawContext();

    // Path construction
    void moveTo(const Point2D& p) override;
    void lineTo(const Point2D& p) override;
    void relMoveTo(const Point2D& p) override;
    void relLineTo(const Point2D& p) override;
    void closePath() override;
    void curveTo(const Point2D& c1, const Point2D& c2, const Point2D& end) override;
    void relCurveTo(const Point2D& c1, const Point2D& c2, const Point2D& end) override;
    void quadTo(const Point2D& control, const Point2D& end) override;
    void relQuadTo(const Point2D& control, const Point2D& end) override;
    void arc(const Point2D& centre, Coordinate radius, Coordinate angle1, Coordinate angle2) override;
    void arcNegative(const Point2D& centre, Coordinate radius, Coordinate angle1, Coordinate angle2) override;
    void rect(const Rectangle& r, Coordinate cornerRadius) override;
    void rect(const Rectangle& r) override;

    // Painting
    void fill() override;
    void fillPreserve() override;
    void stroke() override;
    void strokePreserve() override;
    /// Through a mask of the shape kept in `coverage` where one may serve (CoverageMask), else as
    /// fill, fillPreserve and stroke.
    void fillKept(ShapeCoverage& coverage) override;
    void fillPreserveKept(ShapeCoverage& coverage) override;
    void strokeKept(ShapeCoverage& coverage) override;
    void drawSurface(const ISurface::Ptr& surface, double opacity) override;

    // Fonts and text
    void setFont(const Font& font) override;
    void setFontFace(const std::string& family) override;
    void setFontWeight(Font::Weight weight) override;
    void setFontSlant(Font::Slant slant) override;
    void setFontSize(Coordinate size) override;
    Font getCurrentFont() override { return m_font; }
    void textPath(const std::string& text) override;
    Coordinate getFontAscent() override;

    // Paints and line settings
    void setStrokeWidth(Coordinate width) override;
    Coordinate getStrokeWidth() override;
    void setFillColor(const ColorRGBA& color) override;
    ColorRGBA getFillColor() override;
    bool isStroked() override;
    bool isFilled() override;
    void setStrokeColor(const ColorRGBA& color) override;
    ColorRGBA getStrokeColor() override;
    void setDash(const Dash::Ptr& dash) override;
    Dash::Ptr getDash() override { return m_dash; }
    void disableDash() override;
    void setLineCap(LineCapStyle cap) override;
    LineCapStyle getLineCap() override;
    void setFillRule(FillRule rule) override;
    FillRule getFillRule() override;
    void setFillPattern(const IPattern::Ptr& pattern) override;
    void setStrokePattern(const IPattern::Ptr& pattern) override;
    void setLineJoin(LineJoin join) override;
    LineJoin getLineJoin() override;
    void setMiterLimit(double limit) override;
    double getMiterLimit() override;

    // State
    void save() override;
    void restore() override;

    // Path queries and clipping
    Point2D getCurrentPoint() override;
    bool hasCurrentPoint() override;
    void clip() override;
    void resetClip() override;
    Rectangle clipExtents() override;
    void clip(const Rectangle& r) override;
    void newSubPath() override;

    // Measuring, path copies, surfaces
    Rectangle textExtents(const std::string& text) override;
    TextExtents getTextExtents(const std::string& text) override;
    Path::Ptr copyPath() override;
    Path::Ptr copyPathFlat() override;
    void appendPath(const Path::Ptr& path) override;
    ISurface::Ptr getSurface() override { return m_surface; }
    Rectangle pathExtents() override;
    void copyTo(const IDrawContext::Ptr& destination) override;
    bool inStroke(const Point2D& p) override;
    bool inFill(const Point2D& p) override;
    void clone(const IDrawContext::Ptr& destination) override;
    void copyAreaTo(const IDrawContext::Ptr& destination, const Rectangle& area, const Point2D& position) override;

    // Transformation
    void translate(const Point2D& offset) override;
    void scale(const Point2D& factors) override;
    void rotate(Coordinate angle) override;
    void identityMatrix() override;
    void transform(const math::Matrix& matrix) override;
    void getMatrix(math::Matrix& out) override;
    void setMatrix(const math::Matrix& matrix) override;
    void deviceToUser(Point2D& inOut) override;
    void userToDevice(Point2D& inOut) override;
    void deviceToUserDistance(Point2D& inOut) override;
    void userToDeviceDistance(Point2D& inOut) override;

    /// The cairo context, for code that draws on it directly (tests, benchmarks).
    cairo_t* getCairoContext() const { return m_cairo; }

private:
    enum SourceMarker { SOURCE_NONE = 0, SOURCE_STROKE = 1, SOURCE_FILL = 2 };

    struct SavedState {
        CairoPatternBase::Ptr strokePattern;
        CairoPatternBase::Ptr fillPattern;
        Font font;
        Dash::Ptr dash;
        bool clipIsOneBox;
        ImageLineStroke::Box clipBox;
    };

    void checkStatus() const;
    /// Composes `matrix` onto the current transformation, or hides what follows when cairo would
    /// refuse the result (see Transformation in the source).
    void multiplyMatrix(const cairo_matrix_t& matrix);
    void setCairoMatrix(const cairo_matrix_t& matrix);
    void selectSource(SourceMarker wanted);
    void selectFontFace();
    /// Whether text of the current font size stays within what FreeType draws on the device.
    bool fontFitsDevice() const;
    /// Paints the rectangle of this surface at position on a destination of another kind.
    void copyAreaThroughInterface(const IDrawContext::Ptr& destination, const Rectangle& area, const Point2D& position);

    SourceMarker m_sourceMarker = SOURCE_NONE;
    std::vector<SavedState> m_savedStates;
    CairoSurface::Ptr m_surface;
    Font m_font{"arial", 11.0, Font::Slant::NORMAL, Font::Weight::NORMAL};
    CairoPatternBase::Ptr m_fillPattern;
    CairoPatternBase::Ptr m_strokePattern;
    Dash::Ptr m_dash;
    /// Whether the clip is known to be one rectangle along the device's axes (none, or cut only by
    /// clip(Rectangle)), and that rectangle in device space: a plain line may then be drawn by hand
    /// though the rectangle's sides lie between pixels (see ImageLineStroke).
    static constexpr ImageLineStroke::Box kNoClipBox{-1e300, -1e300, 1e300, 1e300};
    bool m_clipIsOneBox = true;
    ImageLineStroke::Box m_clipBox = kNoClipBox;
    cairo_t* m_cairo = nullptr;
};

}  // namespace vardun::tavik
