#pragma once
// The one interface through which the toolkit, the SVG scene graph and the circuit's component UIs
// draw. Besides cairo's state, a context keeps a fill paint and a stroke paint (each used for its
// own operation), the current font and the dash; save and restore cover them too. The current path
// is not part of the saved state.
//
// Window thread only: a context is used by one thread at a time and locks nothing. Operations
// documented "checked" raise std::runtime_error with cairo's status text when cairo reports an error;
// the others never raise, and cairo keeps their failure for the next checked operation. Objects are
// owned by shared pointers made from the concrete class.

#include "vardun/math/Matrix.h"
#include "vardun/tavik/drawing/ColorRGBA.h"
#include "vardun/tavik/drawing/Dash.h"
#include "vardun/tavik/drawing/Font.h"
#include "vardun/tavik/drawing/IPattern.h"
#include "vardun/tavik/drawing/ISurface.h"
#include "vardun/tavik/drawing/Path.h"
#include "vardun/tavik/drawing/ShapeCoverage.h"
#include "vardun/tavik/geometry/Rectangle.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vardun::tavik {

class IDrawContext {
public:
    using Ptr = std::shared_ptr<IDrawContext>;

    enum class LineCapStyle : std::int32_t { BUTT = 0, ROUND = 1, SQUARE = 2 };
    enum class LineJoin : std::int32_t { MITER = 0, ROUND = 1, BEVEL = 2 };
    enum class FillRule : std::int32_t { WINDING = 0, EVEN_ODD = 1 };

    /// cairo's text extents, unchanged.
    struct TextExtents {
        double xBearing = 0.0;
        double yBearing = 0.0;
        double width = 0.0;
        double height = 0.0;
        double xAdvance = 0.0;
        double yAdvance = 0.0;
    };

    // Path construction (angles in radians)
    virtual void moveTo(const Point2D& p) = 0;
    virtual void lineTo(const Point2D& p) = 0;
    /// Absolute moveTo when the path has no current point.
    virtual void relMoveTo(const Point2D& p) = 0;
    /// Absolute lineTo when the path has no current point.
    virtual void relLineTo(const Point2D& p) = 0;
    virtual void closePath() = 0;
    virtual void curveTo(const Point2D& c1, const Point2D& c2, const Point2D& end) = 0;
    /// Starts at (0, 0) when the path has no current point.
    virtual void relCurveTo(const Point2D& c1, const Point2D& c2, const Point2D& end) = 0;
    /// A quadratic curve from the current point ((0, 0) when there is none), issued as a cubic.
    virtual void quadTo(const Point2D& control, const Point2D& end) = 0;
    virtual void relQuadTo(const Point2D& control, const Point2D& end) = 0;
    virtual void arc(const Point2D& centre, Coordinate radius, Coordinate angle1, Coordinate angle2) = 0;
    virtual void arcNegative(const Point2D& centre, Coordinate radius, Coordinate angle1, Coordinate angle2) = 0;
    /// A rectangle with rounded corners of the radius.
    virtual void rect(const Rectangle& r, Coordinate cornerRadius) = 0;
    virtual void rect(const Rectangle& r) = 0;

    // Painting (checked)
    /// Fills with the fill paint (with cairo's current source when there is none) and clears the path.
    virtual void fill() = 0;
    /// Fills and keeps the path; does nothing unless isFilled.
    virtual void fillPreserve() = 0;
    virtual void stroke() = 0;
    virtual void strokePreserve() = 0;
    /// As fill, fillPreserve and stroke, for an outline drawn again and again: the context may keep
    /// what it works out in `coverage` and draw through it while nothing it depends on changed. The
    /// picture is the same either way. By default plain fill, fillPreserve and stroke.
    virtual void fillKept(ShapeCoverage& coverage)
    {
        (void)coverage;
        fill();
    }
    virtual void fillPreserveKept(ShapeCoverage& coverage)
    {
        (void)coverage;
        fillPreserve();
    }
    virtual void strokeKept(ShapeCoverage& coverage)
    {
        (void)coverage;
        stroke();
    }
    /// Paints a cairo surface at the user-space origin with the opacity; fill and stroke paints are
    /// kept. Other surfaces paint nothing.
    virtual void drawSurface(const ISurface::Ptr& surface, double opacity) = 0;

    // Fonts and text (checked). Text that is not valid UTF-8 is taken byte by byte as Latin-1.
    virtual void setFont(const Font& font) = 0;
    virtual void setFontFace(const std::string& family) = 0;
    virtual void setFontWeight(Font::Weight weight) = 0;
    virtual void setFontSlant(Font::Slant slant) = 0;
    virtual void setFontSize(Coordinate size) = 0;
    virtual Font getCurrentFont() = 0;
    /// The glyph outlines of the text at the current point.
    virtual void textPath(const std::string& text) = 0;
    virtual Coordinate getFontAscent() = 0;

    // Paints and line settings
    virtual void setStrokeWidth(Coordinate width) = 0;
    virtual Coordinate getStrokeWidth() = 0;
    virtual void setFillColor(const ColorRGBA& color) = 0;
    /// The colour of a solid fill paint; opaque black for none, a gradient or a surface paint.
    virtual ColorRGBA getFillColor() = 0;
    /// A stroke paint is set and its opacity is above 0.
    virtual bool isStroked() = 0;
    /// A fill paint is set and its opacity is above 0.
    virtual bool isFilled() = 0;
    virtual void setStrokeColor(const ColorRGBA& color) = 0;
    virtual ColorRGBA getStrokeColor() = 0;
    /// Stores the dash and applies it (checked); empty or without lengths switches dashing off.
    virtual void setDash(const Dash::Ptr& dash) = 0;
    virtual Dash::Ptr getDash() = 0;
    /// Switches dashing off in cairo; the stored dash stays.
    virtual void disableDash() = 0;
    virtual void setLineCap(LineCapStyle cap) = 0;
    virtual LineCapStyle getLineCap() = 0;
    virtual void setFillRule(FillRule rule) = 0;
    virtual FillRule getFillRule() = 0;
    /// Keeps the paint only when it is a cairo paint; anything else leaves the context without one.
    virtual void setFillPattern(const IPattern::Ptr& pattern) = 0;
    virtual void setStrokePattern(const IPattern::Ptr& pattern) = 0;
    virtual void setLineJoin(LineJoin join) = 0;
    virtual LineJoin getLineJoin() = 0;
    virtual void setMiterLimit(double limit) = 0;
    virtual double getMiterLimit() = 0;

    // State (checked)
    virtual void save() = 0;
    /// Raises "cairo_restore() without matching cairo_save()" without a matching save.
    virtual void restore() = 0;

    // Path queries
    /// (0, 0) when the path has no current point.
    virtual Point2D getCurrentPoint() = 0;
    virtual bool hasCurrentPoint() = 0;

    // Clipping
    virtual void clip() = 0;
    virtual void resetClip() = 0;
    virtual Rectangle clipExtents() = 0;
    /// rect then clip.
    virtual void clip(const Rectangle& r) = 0;
    virtual void newSubPath() = 0;

    // Measuring
    /// The ink box of the text at the current point.
    virtual Rectangle textExtents(const std::string& text) = 0;
    virtual TextExtents getTextExtents(const std::string& text) = 0;

    // Path copies
    virtual Path::Ptr copyPath() = 0;
    virtual Path::Ptr copyPathFlat() = 0;
    /// Appends a copy made by a cairo context; other paths are ignored.
    virtual void appendPath(const Path::Ptr& path) = 0;

    virtual ISurface::Ptr getSurface() = 0;
    virtual Rectangle pathExtents() = 0;
    /// Paints this context's whole surface onto the destination (checked on the destination).
    virtual void copyTo(const Ptr& destination) = 0;
    virtual bool inStroke(const Point2D& p) = 0;
    virtual bool inFill(const Point2D& p) = 0;
    /// Copies clip extents, paints, line settings and font (not the transformation) into the
    /// destination; std::runtime_error for a destination of another kind.
    virtual void clone(const Ptr& destination) = 0;
    /// Copies the area of this context's surface to the position on the destination (checked there);
    /// the destination's current path is left as it was.
    virtual void copyAreaTo(const Ptr& destination, const Rectangle& area, const Point2D& position) = 0;

    // Transformation
    virtual void translate(const Point2D& offset) = 0;
    virtual void scale(const Point2D& factors) = 0;
    virtual void rotate(Coordinate angle) = 0;
    virtual void identityMatrix() = 0;
    /// Ignores a matrix that is not 3x3.
    virtual void transform(const math::Matrix& matrix) = 0;
    /// Leaves out unchanged when it is not 3x3.
    virtual void getMatrix(math::Matrix& out) = 0;
    virtual void setMatrix(const math::Matrix& matrix) = 0;
    virtual void deviceToUser(Point2D& inOut) = 0;
    virtual void userToDevice(Point2D& inOut) = 0;
    virtual void deviceToUserDistance(Point2D& inOut) = 0;
    virtual void userToDeviceDistance(Point2D& inOut) = 0;

protected:
    ~IDrawContext() = default;
};

}  // namespace vardun::tavik
