#include "vardun/tavik/cairo/CairoDrawContext.h"

#include "vardun/tavik/cairo/CairoPath.h"
#include "vardun/tavik/cairo/CairoSolidPattern.h"
#include "vardun/tavik/cairo/CairoSurfacePattern.h"
#include "vardun/tavik/cairo/CoverageMask.h"
#include "vardun/tavik/cairo/ImageLineStroke.h"
#include "vardun/tavik/text/TextTrace.h"
#include "vardun/tavik/text/detail/Utf8.h"

#include <cairo.h>

#include <typeinfo>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vardun::tavik {

namespace {

constexpr double kTwoThirds = 0.6666666666666666;
constexpr double kOneThird = 0.3333333333333333;
constexpr double kPi = 3.141592653589793;

cairo_matrix_t toCairo(const math::Matrix& m)
{
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, m(0, 0), m(1, 0), m(0, 1), m(1, 1), m(0, 2), m(1, 2));
    return matrix;
}

// cairo's own test (a finite, non-zero determinant), plus finite offsets.
bool isAcceptedByCairo(const cairo_matrix_t& m)
{
    const double determinant = m.xx * m.yy - m.yx * m.xy;
    return determinant != 0.0 && std::isfinite(determinant) && std::isfinite(m.x0) && std::isfinite(m.y0);
}

// Values that cairo takes without a word but cannot draw: style documents are outside input, so
// such a value is skipped like the ones cairo refuses (the element loses that value, the rest
// draws), instead of hanging the window thread or ending all drawing. cairo keeps device coordinates in 24.8 fixed point; an arc's segment count grows with its radius
// in device space, so that cairo_arc takes seconds at 1e20 and never returns at 1e40.
constexpr double kMaxDeviceLength = 8388608.0;  // 2^23
// FreeType fails glyphs of some 65,536 pixels and more, and the failure ends all drawing.
constexpr double kMaxDeviceFontSize = 32768.0;
// cairo goes round an arc as often as its angles say, segment by segment (1e5 radians: seconds).
constexpr double kMaxArcSpan = 64 * 2 * kPi;
// pixman holds a gradient's device-to-paint matrix in 16.16 fixed point: a larger factor makes
// cairo answer "out of memory" for good.
constexpr double kMaxPaintFactor = 32767.0;

// The largest factor by which the transformation stretches a length (the major axis of the unit
// circle's image). An overflow gives infinity, which no bound admits.
double stretchOf(const cairo_matrix_t& m)
{
    const double sum = m.xx * m.xx + m.xy * m.xy + m.yx * m.yx + m.yy * m.yy;
    const double determinant = m.xx * m.yy - m.xy * m.yx;
    const double spread = std::sqrt(std::max(0.0, sum * sum - 4.0 * determinant * determinant));
    return std::sqrt((sum + spread) / 2.0);
}

double stretchOf(cairo_t* cr)
{
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    return stretchOf(ctm);
}

// A user-space length (a radius, a line width, a font size) that stays below `bound` on the device.
bool fitsOnDevice(cairo_t* cr, double length, double bound)
{
    return std::isfinite(length) && std::abs(length) * stretchOf(cr) <= bound;
}

bool arcFits(cairo_t* cr, double radius, double angle1, double angle2)
{
    return std::isfinite(angle1) && std::isfinite(angle2) && std::abs(angle2 - angle1) <= kMaxArcSpan &&
           fitsOnDevice(cr, radius, kMaxDeviceLength);
}

// Whether the source can paint under the current transformation: a gradient's device-to-paint
// factors must fit pixman's fixed point.
bool sourceFits(cairo_t* cr)
{
    // A context in error draws nothing anyway; asking it for its source would make cairo allocate an
    // error pattern that nobody frees.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return true;
    cairo_pattern_t* source = cairo_get_source(cr);
    const cairo_pattern_type_t type = cairo_pattern_get_type(source);
    if (type != CAIRO_PATTERN_TYPE_LINEAR && type != CAIRO_PATTERN_TYPE_RADIAL)
        return true;
    cairo_matrix_t toUser;
    cairo_get_matrix(cr, &toUser);
    if (cairo_matrix_invert(&toUser) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_matrix_t toPaint;
    cairo_pattern_get_matrix(source, &toPaint);
    cairo_matrix_t deviceToPaint;
    cairo_matrix_multiply(&deviceToPaint, &toUser, &toPaint);
    for (const double factor : {deviceToPaint.xx, deviceToPaint.xy, deviceToPaint.yx, deviceToPaint.yy})
        if (!(std::abs(factor) <= kMaxPaintFactor))
            return false;
    return true;
}

Rectangle fromCorners(double x1, double y1, double x2, double y2)
{
    return Rectangle(x1, y1, x2 - x1, y2 - y1);
}

ColorRGBA solidColorOf(const CairoPatternBase::Ptr& pattern)
{
    double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
    if (pattern && cairo_pattern_get_rgba(pattern->getCairoPattern(), &r, &g, &b, &a) == CAIRO_STATUS_SUCCESS)
        return ColorRGBA(r, g, b, a);
    return ColorRGBA(0.0, 0.0, 0.0, 1.0);
}

/// The paint a context makes for a colour set on it. No one else holds one (a clone shares it, and
/// neither changes it), so it paints its colour for as long as it lives.
struct OwnColour : CairoSolidPattern {
    using CairoSolidPattern::CairoSolidPattern;
};

/// Whether `pattern` is the context's own paint of exactly `colour`: a colour set again (every
/// component sets its colours as it is drawn) keeps it. A paint handed in by a caller may change
/// after it was set, and is replaced.
bool isPlainColour(const CairoPatternBase::Ptr& pattern, const ColorRGBA& colour)
{
    double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
    return pattern && typeid(*pattern) == typeid(OwnColour) && pattern->getOpacity() == 1.0 &&
           cairo_pattern_get_rgba(pattern->getCairoPattern(), &r, &g, &b, &a) == CAIRO_STATUS_SUCCESS &&
           r == colour.getRed() && g == colour.getGreen() && b == colour.getBlue() && a == colour.getAlpha();
}

}  // namespace

// ---- Life ---------------------------------------------------------------------------------------

CairoDrawContext::CairoDrawContext(const CairoSurface::Ptr& surface) : m_surface(surface)
{
    if (!m_surface)
        throw std::runtime_error(cairo_status_to_string(CAIRO_STATUS_NULL_POINTER));
    m_cairo = cairo_create(m_surface->getCairoSurface());
    try {
        // cairo starts with a font of its own: the one kept here is selected (setFont takes it
        // for held already).
        selectFontFace();
        cairo_set_font_size(m_cairo, m_font.size);
        checkStatus();
    } catch (...) {
        cairo_destroy(m_cairo);
        throw;
    }
}

CairoDrawContext::~CairoDrawContext()
{
    cairo_destroy(m_cairo);
}

// A status other than success raises; text is made valid UTF-8 before it reaches cairo, so cairo's
// invalid-string status no longer occurs and would be a real failure if it did.
void CairoDrawContext::checkStatus() const
{
    const cairo_status_t status = cairo_status(m_cairo);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(cairo_status_to_string(status));
}

void CairoDrawContext::selectSource(SourceMarker wanted)
{
    if (m_sourceMarker == wanted)
        return;
    const CairoPatternBase::Ptr& pattern = wanted == SOURCE_FILL ? m_fillPattern : m_strokePattern;
    if (pattern) {
        cairo_set_source(m_cairo, pattern->getCairoPattern());
        checkStatus();
    }
    m_sourceMarker = wanted;
}

// ---- Path construction --------------------------------------------------------------------------

void CairoDrawContext::moveTo(const Point2D& p) { cairo_move_to(m_cairo, p.x, p.y); }
void CairoDrawContext::lineTo(const Point2D& p) { cairo_line_to(m_cairo, p.x, p.y); }

void CairoDrawContext::relMoveTo(const Point2D& p)
{
    if (cairo_has_current_point(m_cairo))
        cairo_rel_move_to(m_cairo, p.x, p.y);
    else
        cairo_move_to(m_cairo, p.x, p.y);
}

void CairoDrawContext::relLineTo(const Point2D& p)
{
    if (cairo_has_current_point(m_cairo))
        cairo_rel_line_to(m_cairo, p.x, p.y);
    else
        cairo_line_to(m_cairo, p.x, p.y);
}

void CairoDrawContext::closePath() { cairo_close_path(m_cairo); }

void CairoDrawContext::curveTo(const Point2D& c1, const Point2D& c2, const Point2D& end)
{
    cairo_curve_to(m_cairo, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

void CairoDrawContext::relCurveTo(const Point2D& c1, const Point2D& c2, const Point2D& end)
{
    if (!cairo_has_current_point(m_cairo))
        cairo_move_to(m_cairo, 0.0, 0.0);
    cairo_rel_curve_to(m_cairo, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

void CairoDrawContext::quadTo(const Point2D& c, const Point2D& e)
{
    const Point2D p = getCurrentPoint();
    cairo_curve_to(m_cairo, p.x * kOneThird + c.x * kTwoThirds, p.y * kOneThird + c.y * kTwoThirds,
                   c.x * kTwoThirds + e.x * kOneThird, c.y * kTwoThirds + e.y * kOneThird, e.x, e.y);
}

void CairoDrawContext::relQuadTo(const Point2D& c, const Point2D& e)
{
    if (!cairo_has_current_point(m_cairo))
        cairo_move_to(m_cairo, 0.0, 0.0);
    cairo_rel_curve_to(m_cairo, c.x * kTwoThirds, c.y * kTwoThirds, c.x * kTwoThirds + e.x * kOneThird,
                       c.y * kTwoThirds + e.y * kOneThird, e.x, e.y);
}

void CairoDrawContext::arc(const Point2D& centre, Coordinate radius, Coordinate angle1, Coordinate angle2)
{
    if (arcFits(m_cairo, radius, angle1, angle2))
        cairo_arc(m_cairo, centre.x, centre.y, radius, angle1, angle2);
}

void CairoDrawContext::arcNegative(const Point2D& centre, Coordinate radius, Coordinate angle1, Coordinate angle2)
{
    if (arcFits(m_cairo, radius, angle1, angle2))
        cairo_arc_negative(m_cairo, centre.x, centre.y, radius, angle1, angle2);
}

void CairoDrawContext::rect(const Rectangle& r, Coordinate cornerRadius)
{
    const double x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // A corner radius that no arc could draw leaves the corners square.
    const double q = fitsOnDevice(m_cairo, cornerRadius, kMaxDeviceLength) ? double(cornerRadius) : 0.0;
    cairo_new_sub_path(m_cairo);
    cairo_arc(m_cairo, x + w - q, y + q, q, -kPi / 2.0, 0.0);
    cairo_arc(m_cairo, x + w - q, y + h - q, q, 0.0, kPi / 2.0);
    cairo_arc(m_cairo, x + q, y + h - q, q, kPi / 2.0, kPi);
    cairo_arc(m_cairo, x + q, y + q, q, kPi, 3.0 * kPi / 2.0);
    cairo_close_path(m_cairo);
}

void CairoDrawContext::rect(const Rectangle& r)
{
    cairo_rectangle(m_cairo, r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

// ---- Painting -----------------------------------------------------------------------------------

// A paint that cannot be drawn under the current transformation leaves the path undrawn (and, for
// fill and stroke, consumed as usual).

void CairoDrawContext::fill()
{
    selectSource(SOURCE_FILL);
    if (sourceFits(m_cairo))
        cairo_fill(m_cairo);
    else
        cairo_new_path(m_cairo);
    checkStatus();
}

void CairoDrawContext::fillPreserve()
{
    if (!isFilled())
        return;
    selectSource(SOURCE_FILL);
    if (sourceFits(m_cairo))
        cairo_fill_preserve(m_cairo);
    checkStatus();
}

void CairoDrawContext::stroke()
{
    selectSource(SOURCE_STROKE);
    if (ImageLineStroke::tryStroke(m_cairo, m_clipIsOneBox ? &m_clipBox : nullptr))
        ;  // a plain line into an image: drawn by hand, far faster than cairo draws it
    else if (sourceFits(m_cairo))
        cairo_stroke(m_cairo);
    else
        cairo_new_path(m_cairo);
    checkStatus();
}

void CairoDrawContext::fillKept(ShapeCoverage& coverage)
{
    selectSource(SOURCE_FILL);
    if (!sourceFits(m_cairo))
        cairo_new_path(m_cairo);
    else if (CoverageMask::tryDraw(m_cairo, coverage, CoverageMask::Operation::FILL))
        cairo_new_path(m_cairo);
    else
        cairo_fill(m_cairo);
    checkStatus();
}

void CairoDrawContext::fillPreserveKept(ShapeCoverage& coverage)
{
    if (!isFilled())
        return;
    selectSource(SOURCE_FILL);
    if (sourceFits(m_cairo) && !CoverageMask::tryDraw(m_cairo, coverage, CoverageMask::Operation::FILL))
        cairo_fill_preserve(m_cairo);
    checkStatus();
}

void CairoDrawContext::strokeKept(ShapeCoverage& coverage)
{
    selectSource(SOURCE_STROKE);
    if (ImageLineStroke::tryStroke(m_cairo, m_clipIsOneBox ? &m_clipBox : nullptr))
        ;  // a plain line, drawn by hand
    else if (!sourceFits(m_cairo))
        cairo_new_path(m_cairo);
    else if (CoverageMask::tryDraw(m_cairo, coverage, CoverageMask::Operation::STROKE))
        cairo_new_path(m_cairo);
    else
        cairo_stroke(m_cairo);
    checkStatus();
}

void CairoDrawContext::strokePreserve()
{
    selectSource(SOURCE_STROKE);
    if (sourceFits(m_cairo))
        cairo_stroke_preserve(m_cairo);
    checkStatus();
}

// The paints are kept as they are: the surface only replaced cairo's source, so the next fill or
// stroke sets its own paint again.
void CairoDrawContext::drawSurface(const ISurface::Ptr& surface, double opacity)
{
    auto* cairoSurface = dynamic_cast<CairoSurface*>(surface.get());
    if (cairoSurface == nullptr || cairoSurface->getCairoSurface() == nullptr)
        return;
    cairo_set_source_surface(m_cairo, cairoSurface->getCairoSurface(), 0.0, 0.0);
    if (opacity == 1.0)
        cairo_paint(m_cairo);
    else
        cairo_paint_with_alpha(m_cairo, opacity);
    m_sourceMarker = SOURCE_NONE;
    checkStatus();
}

// ---- Fonts and text -----------------------------------------------------------------------------

void CairoDrawContext::selectFontFace()
{
    cairo_select_font_face(m_cairo, detail::toValidUtf8(m_font.family).c_str(),
                           static_cast<cairo_font_slant_t>(m_font.slant), static_cast<cairo_font_weight_t>(m_font.weight));
}

void CairoDrawContext::setFont(const Font& font)
{
    // cairo holds the font kept here (the constructor selects it; every change selects it; save
    // and restore keep both in step): selecting it again would only make cairo find its scaled
    // font anew at the next text (every component sets its font as it is drawn).
    if (font.size == m_font.size && font.slant == m_font.slant && font.weight == m_font.weight &&
        font.family == m_font.family)
        return;
    const Coordinate size = m_font.size;
    m_font = font;
    if (!fitsOnDevice(m_cairo, font.size, kMaxDeviceFontSize))
        m_font.size = size;  // skipped, as by setFontSize
    selectFontFace();
    cairo_set_font_size(m_cairo, m_font.size);
    checkStatus();
}

void CairoDrawContext::setFontFace(const std::string& family)
{
    if (family == m_font.family)
        return;  // held already (see setFont)
    m_font.family = family;
    selectFontFace();
    checkStatus();
}

void CairoDrawContext::setFontWeight(Font::Weight weight)
{
    if (weight == m_font.weight)
        return;  // held already (see setFont)
    m_font.weight = weight;
    selectFontFace();
    checkStatus();
}

void CairoDrawContext::setFontSlant(Font::Slant slant)
{
    if (slant == m_font.slant)
        return;  // held already (see setFont)
    m_font.slant = slant;
    selectFontFace();
    checkStatus();
}

void CairoDrawContext::setFontSize(Coordinate size)
{
    // Past what FreeType draws (or not a number, which makes cairo's font matrix singular) the
    // size would end all drawing: the text keeps its previous size.
    if (!fitsOnDevice(m_cairo, size, kMaxDeviceFontSize))
        return;
    m_font.size = size;
    cairo_set_font_size(m_cairo, size);
    checkStatus();
}

bool CairoDrawContext::fontFitsDevice() const
{
    return fitsOnDevice(m_cairo, m_font.size, kMaxDeviceFontSize);
}

void CairoDrawContext::textPath(const std::string& text)
{
    if (!fontFitsDevice())
        return;  // the text is skipped; the rest draws
    const std::string valid = detail::toValidUtf8(text);
    if (TextTrace::isActive() && !valid.empty()) {
        // The ink box goes to the trace in device coordinates, taken before the path moves the point.
        double x = 0;
        double y = 0;
        if (cairo_has_current_point(m_cairo))
            cairo_get_current_point(m_cairo, &x, &y);
        cairo_text_extents_t extents;
        cairo_text_extents(m_cairo, valid.c_str(), &extents);
        double x1 = x + extents.x_bearing;
        double y1 = y + extents.y_bearing;
        double x2 = x1 + extents.width;
        double y2 = y1 + extents.height;
        cairo_user_to_device(m_cairo, &x1, &y1);
        cairo_user_to_device(m_cairo, &x2, &y2);
        TextTrace::report(valid, fromCorners(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)));
    }
    cairo_text_path(m_cairo, valid.c_str());
}

Coordinate CairoDrawContext::getFontAscent()
{
    if (!fontFitsDevice())
        return 0.0;
    cairo_font_extents_t extents;
    cairo_font_extents(m_cairo, &extents);
    checkStatus();
    return extents.ascent;
}

// ---- Paints and line settings -------------------------------------------------------------------

void CairoDrawContext::setStrokeWidth(Coordinate width)
{
    // Skipped like the other values cairo cannot draw: the line keeps its previous width.
    if (fitsOnDevice(m_cairo, width, kMaxDeviceLength))
        cairo_set_line_width(m_cairo, width);
}
Coordinate CairoDrawContext::getStrokeWidth() { return cairo_get_line_width(m_cairo); }

void CairoDrawContext::setFillColor(const ColorRGBA& color)
{
    if (isPlainColour(m_fillPattern, color))
        return;
    m_fillPattern = std::make_shared<OwnColour>(color);
    m_sourceMarker = SOURCE_NONE;
}

ColorRGBA CairoDrawContext::getFillColor() { return solidColorOf(m_fillPattern); }

bool CairoDrawContext::isStroked() { return m_strokePattern && m_strokePattern->getOpacity() > 0.0; }
bool CairoDrawContext::isFilled() { return m_fillPattern && m_fillPattern->getOpacity() > 0.0; }

void CairoDrawContext::setStrokeColor(const ColorRGBA& color)
{
    if (isPlainColour(m_strokePattern, color))
        return;
    m_strokePattern = std::make_shared<OwnColour>(color);
    m_sourceMarker = SOURCE_NONE;
}

ColorRGBA CairoDrawContext::getStrokeColor() { return solidColorOf(m_strokePattern); }

void CairoDrawContext::setDash(const Dash::Ptr& dash)
{
    m_dash = dash;
    if (!dash) {
        disableDash();
        return;
    }
    // cairo refuses (with a lasting error) a negative or not finite length and an all-zero
    // pattern; style documents write those ("none" reads as 0): such a dash draws the line plain.
    const std::vector<double>& lengths = dash->dashes;
    const bool usable = std::all_of(lengths.begin(), lengths.end(), [](double l) { return l >= 0.0 && std::isfinite(l); }) &&
                        std::any_of(lengths.begin(), lengths.end(), [](double l) { return l > 0.0; }) &&
                        std::isfinite(dash->offset);
    if (!usable) {
        disableDash();
        return;
    }
    cairo_set_dash(m_cairo, lengths.data(), static_cast<int>(lengths.size()), dash->offset);
    checkStatus();
}

void CairoDrawContext::disableDash() { cairo_set_dash(m_cairo, nullptr, 0, 0.0); }

void CairoDrawContext::setLineCap(LineCapStyle cap) { cairo_set_line_cap(m_cairo, static_cast<cairo_line_cap_t>(cap)); }
IDrawContext::LineCapStyle CairoDrawContext::getLineCap()
{
    return static_cast<LineCapStyle>(cairo_get_line_cap(m_cairo));
}

void CairoDrawContext::setFillRule(FillRule rule) { cairo_set_fill_rule(m_cairo, static_cast<cairo_fill_rule_t>(rule)); }
IDrawContext::FillRule CairoDrawContext::getFillRule() { return static_cast<FillRule>(cairo_get_fill_rule(m_cairo)); }

void CairoDrawContext::setFillPattern(const IPattern::Ptr& pattern)
{
    m_fillPattern = std::dynamic_pointer_cast<CairoPatternBase>(pattern);
    m_sourceMarker = SOURCE_NONE;
}

void CairoDrawContext::setStrokePattern(const IPattern::Ptr& pattern)
{
    m_strokePattern = std::dynamic_pointer_cast<CairoPatternBase>(pattern);
    m_sourceMarker = SOURCE_NONE;
}

void CairoDrawContext::setLineJoin(LineJoin join) { cairo_set_line_join(m_cairo, static_cast<cairo_line_join_t>(join)); }
IDrawContext::LineJoin CairoDrawContext::getLineJoin() { return static_cast<LineJoin>(cairo_get_line_join(m_cairo)); }
void CairoDrawContext::setMiterLimit(double limit) { cairo_set_miter_limit(m_cairo, limit); }
double CairoDrawContext::getMiterLimit() { return cairo_get_miter_limit(m_cairo); }

// ---- State --------------------------------------------------------------------------------------

void CairoDrawContext::save()
{
    m_savedStates.push_back(SavedState{m_strokePattern, m_fillPattern, m_font, m_dash, m_clipIsOneBox, m_clipBox});
    cairo_save(m_cairo);
    checkStatus();
}

void CairoDrawContext::restore()
{
    if (!m_savedStates.empty()) {
        SavedState& back = m_savedStates.back();
        m_strokePattern = std::move(back.strokePattern);
        m_fillPattern = std::move(back.fillPattern);
        m_font = back.font;
        m_dash = std::move(back.dash);
        m_clipIsOneBox = back.clipIsOneBox;
        m_clipBox = back.clipBox;
        m_savedStates.pop_back();
        m_sourceMarker = SOURCE_NONE;
    }
    cairo_restore(m_cairo);
    checkStatus();
}

// ---- Path queries and clipping ------------------------------------------------------------------

Point2D CairoDrawContext::getCurrentPoint()
{
    if (!cairo_has_current_point(m_cairo))
        return Point2D(0.0, 0.0);
    double x = 0.0, y = 0.0;
    cairo_get_current_point(m_cairo, &x, &y);
    return Point2D(x, y);
}

bool CairoDrawContext::hasCurrentPoint() { return cairo_has_current_point(m_cairo); }

void CairoDrawContext::clip()
{
    cairo_clip(m_cairo);
    m_clipIsOneBox = false;
    checkStatus();
}

void CairoDrawContext::resetClip()
{
    cairo_reset_clip(m_cairo);
    m_clipIsOneBox = true;
    m_clipBox = kNoClipBox;
}

Rectangle CairoDrawContext::clipExtents()
{
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    cairo_clip_extents(m_cairo, &x1, &y1, &x2, &y2);
    return fromCorners(x1, y1, x2, y2);
}

void CairoDrawContext::clip(const Rectangle& r)
{
    // One rectangle along the device's axes cut from one such rectangle leaves one.
    cairo_matrix_t m;
    cairo_get_matrix(m_cairo, &m);
    const bool oneBox = m_clipIsOneBox && !cairo_has_current_point(m_cairo) && m.xy == 0.0 && m.yx == 0.0;
    double x0 = r.getX(), y0 = r.getY(), x1 = r.getX() + r.getWidth(), y1 = r.getY() + r.getHeight();
    cairo_user_to_device(m_cairo, &x0, &y0);
    cairo_user_to_device(m_cairo, &x1, &y1);
    rect(r);
    clip();
    m_clipIsOneBox = oneBox;
    if (oneBox)
        m_clipBox = ImageLineStroke::Box{std::max(m_clipBox.x0, std::min(x0, x1)), std::max(m_clipBox.y0, std::min(y0, y1)),
                                         std::min(m_clipBox.x1, std::max(x0, x1)), std::min(m_clipBox.y1, std::max(y0, y1))};
}

void CairoDrawContext::newSubPath() { cairo_new_sub_path(m_cairo); }

// ---- Measuring, path copies, surfaces -----------------------------------------------------------

Rectangle CairoDrawContext::textExtents(const std::string& text)
{
    const TextExtents e = getTextExtents(text);
    const Point2D p = getCurrentPoint();
    return Rectangle(p.x + e.xBearing, p.y + e.yBearing, e.width, e.height);
}

IDrawContext::TextExtents CairoDrawContext::getTextExtents(const std::string& text)
{
    if (!fontFitsDevice())
        return TextExtents{};
    cairo_text_extents_t e;
    cairo_text_extents(m_cairo, detail::toValidUtf8(text).c_str(), &e);
    return TextExtents{e.x_bearing, e.y_bearing, e.width, e.height, e.x_advance, e.y_advance};
}

Path::Ptr CairoDrawContext::copyPath()
{
    cairo_path_t* path = cairo_copy_path(m_cairo);
    auto result = std::make_shared<CairoPath>(path);
    checkStatus();
    return result;
}

Path::Ptr CairoDrawContext::copyPathFlat()
{
    cairo_path_t* path = cairo_copy_path_flat(m_cairo);
    auto result = std::make_shared<CairoPath>(path);
    checkStatus();
    return result;
}

void CairoDrawContext::appendPath(const Path::Ptr& path)
{
    auto* cairoPath = dynamic_cast<CairoPath*>(path.get());
    if (cairoPath == nullptr)
        return;
    cairo_append_path(m_cairo, cairoPath->getCairoPath());
    checkStatus();
}

Rectangle CairoDrawContext::pathExtents()
{
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    cairo_path_extents(m_cairo, &x1, &y1, &x2, &y2);
    return fromCorners(x1, y1, x2, y2);
}

// The copies leave the destination's cairo source as they found it: its source marker still says
// which paint is the source, and a later fill must not paint the copied surface.
void CairoDrawContext::copyTo(const IDrawContext::Ptr& destination)
{
    auto* target = dynamic_cast<CairoDrawContext*>(destination.get());
    if (target == nullptr) {
        const Rectangle all = m_surface->getSize();
        copyAreaThroughInterface(destination, all, all.getOrigin());
        return;
    }
    cairo_t* cr = target->m_cairo;
    cairo_pattern_t* previous = cairo_pattern_reference(cairo_get_source(cr));
    cairo_set_source_surface(cr, m_surface->getCairoSurface(), 0.0, 0.0);
    cairo_paint(cr);
    cairo_set_source(cr, previous);
    cairo_pattern_destroy(previous);
    target->checkStatus();
}

void CairoDrawContext::copyAreaTo(const IDrawContext::Ptr& destination, const Rectangle& area, const Point2D& position)
{
    auto* target = dynamic_cast<CairoDrawContext*>(destination.get());
    if (target == nullptr) {
        copyAreaThroughInterface(destination, area, position);
        return;
    }
    cairo_t* cr = target->m_cairo;
    cairo_pattern_t* previous = cairo_pattern_reference(cairo_get_source(cr));
    // The destination's own path is set aside: the copy fills only its rectangle and leaves the
    // path (and with it the current point) as it was.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    // Copying within one image (a viewport scrolling its content) would read pixels already
    // overwritten where the two rectangles overlap: copy from a snapshot of the image instead.
    cairo_surface_t* source = m_surface->getCairoSurface();
    cairo_surface_t* snapshot = nullptr;
    if (source == cairo_get_target(cr) && cairo_surface_get_type(source) == CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_surface_flush(source);
        snapshot = cairo_surface_create_similar_image(source, cairo_image_surface_get_format(source),
                                                      cairo_image_surface_get_width(source),
                                                      cairo_image_surface_get_height(source));
        cairo_t* copy = cairo_create(snapshot);
        cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(copy, source, 0.0, 0.0);
        cairo_paint(copy);
        cairo_destroy(copy);
        source = snapshot;
    }
    cairo_set_source_surface(cr, source, position.x - area.getX(), position.y - area.getY());
    cairo_rectangle(cr, position.x, position.y, area.getWidth(), area.getHeight());
    cairo_fill(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
    cairo_set_source(cr, previous);
    cairo_pattern_destroy(previous);
    if (snapshot != nullptr)
        cairo_surface_destroy(snapshot);
    target->checkStatus();
}

// A destination of another kind (a forwarding context) gets the copy as a fill with a surface
// paint placed so that the area lands at the position, inside its own save and restore.
void CairoDrawContext::copyAreaThroughInterface(const IDrawContext::Ptr& destination, const Rectangle& area,
                                                const Point2D& position)
{
    if (!destination)
        throw std::runtime_error("CairoDrawContext::copyAreaTo without destination");
    auto paint = std::make_shared<CairoSurfacePattern>(m_surface);
    math::Matrix m = math::identity3();
    m(0, 2) = area.getX() - position.x;
    m(1, 2) = area.getY() - position.y;
    paint->setMatrix(m);
    destination->save();
    destination->setFillPattern(paint);
    destination->rect(Rectangle(position, area.getWidth(), area.getHeight()));
    destination->fill();
    destination->restore();
}

bool CairoDrawContext::inStroke(const Point2D& p) { return cairo_in_stroke(m_cairo, p.x, p.y); }
bool CairoDrawContext::inFill(const Point2D& p) { return cairo_in_fill(m_cairo, p.x, p.y); }

void CairoDrawContext::clone(const IDrawContext::Ptr& destination)
{
    auto* target = dynamic_cast<CairoDrawContext*>(destination.get());
    if (target == nullptr)
        throw std::runtime_error("CairoDrawContext::clone wrong DST type");
    destination->clip(clipExtents());
    target->m_fillPattern = m_fillPattern;
    target->m_strokePattern = m_strokePattern;
    target->m_sourceMarker = SOURCE_NONE;
    destination->setStrokeWidth(getStrokeWidth());
    destination->setDash(getDash());
    destination->setLineCap(getLineCap());
    destination->setLineJoin(getLineJoin());
    destination->setFillRule(getFillRule());
    destination->setMiterLimit(getMiterLimit());
    destination->setFont(getCurrentFont());
}

// ---- Transformation -----------------------------------------------------------------------------

// cairo refuses a transformation matrix that is singular or not finite with an error that ends all
// drawing on the context. Such a transformation (a style document's scale(0), an image of size 0)
// instead hides everything drawn until the state it was applied in is restored.

void CairoDrawContext::translate(const Point2D& offset)
{
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, offset.x, offset.y);
    multiplyMatrix(m);
}

void CairoDrawContext::scale(const Point2D& factors)
{
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, factors.x, factors.y);
    multiplyMatrix(m);
}

void CairoDrawContext::rotate(Coordinate angle)
{
    cairo_matrix_t m;
    cairo_matrix_init_rotate(&m, angle);
    multiplyMatrix(m);
}

void CairoDrawContext::identityMatrix() { cairo_identity_matrix(m_cairo); }

void CairoDrawContext::transform(const math::Matrix& matrix)
{
    if (!math::is3x3(matrix))
        return;
    multiplyMatrix(toCairo(matrix));
}

void CairoDrawContext::multiplyMatrix(const cairo_matrix_t& matrix)
{
    cairo_matrix_t ctm;
    cairo_get_matrix(m_cairo, &ctm);
    cairo_matrix_t result;
    cairo_matrix_multiply(&result, &matrix, &ctm);  // as cairo_transform composes them
    setCairoMatrix(result);
}

void CairoDrawContext::setCairoMatrix(const cairo_matrix_t& matrix)
{
    if (!isAcceptedByCairo(matrix)) {
        cairo_new_path(m_cairo);
        cairo_rectangle(m_cairo, 0.0, 0.0, 0.0, 0.0);
        cairo_clip(m_cairo);  // nothing is visible until the next restore
        return;
    }
    cairo_set_matrix(m_cairo, &matrix);
}

void CairoDrawContext::getMatrix(math::Matrix& out)
{
    if (!math::is3x3(out))
        return;
    cairo_matrix_t m;
    cairo_get_matrix(m_cairo, &m);
    out(0, 0) = m.xx;
    out(0, 1) = m.xy;
    out(0, 2) = m.x0;
    out(1, 0) = m.yx;
    out(1, 1) = m.yy;
    out(1, 2) = m.y0;
    out(2, 0) = 0.0;
    out(2, 1) = 0.0;
    out(2, 2) = 1.0;
}

void CairoDrawContext::setMatrix(const math::Matrix& matrix)
{
    if (!math::is3x3(matrix))
        return;
    setCairoMatrix(toCairo(matrix));
}

void CairoDrawContext::deviceToUser(Point2D& p) { cairo_device_to_user(m_cairo, &p.x.value(), &p.y.value()); }
void CairoDrawContext::userToDevice(Point2D& p) { cairo_user_to_device(m_cairo, &p.x.value(), &p.y.value()); }
void CairoDrawContext::deviceToUserDistance(Point2D& p)
{
    cairo_device_to_user_distance(m_cairo, &p.x.value(), &p.y.value());
}
void CairoDrawContext::userToDeviceDistance(Point2D& p)
{
    cairo_user_to_device_distance(m_cairo, &p.x.value(), &p.y.value());
}

}  // namespace vardun::tavik
