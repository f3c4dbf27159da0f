/*
 * Turns a list of path instructions into calls on the draw context. drawPath runs the list in
 * order through runInstruction, which reads the numbers of one instruction in fixed-size segments
 * and returns a State for the next one. The context's current point carries the position from
 * segment to segment, while State carries only the last curve control point and the last code.
 * Elliptical arcs go through arcStep, which gets their centre form from arcToCenter and draws a
 * circular arc under a scaled transformation.
 */
#include "vardun/tavik/svg/graphicElements/shapes/Path.h"

#include <algorithm>
#include <cmath>

namespace vardun::tavik::svg::graphicElements {

namespace {

using namespace pathInstruction;

constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// trunc drops whole turns and keeps the sign, so a negative rest needs one more turn: 725 gives 5,
// -90 gives 270 and -360 gives 0.
double normDegrees(double a)
{
    double n = a - 360.0 * std::trunc(a / 360.0);
    return n < 0.0 ? n + 360.0 : n;
}

// How many numbers one segment takes. Moves, plain lines and smooth quadratics take the default,
// one point. Close has size 0, with which Segments::next would never get past a non-empty list, so
// runInstruction handles close without Segments.
std::size_t segmentSize(int code)
{
    switch (code) {
    case CLOSE_PATH: return 0;
    case CURVE_TO_CUBIC_ABS:
    case CURVE_TO_CUBIC_REL: return 6;
    case CURVE_TO_QUADRATIC_ABS:
    case CURVE_TO_QUADRATIC_REL:
    case CURVE_TO_CUBIC_SMOOTH_ABS:
    case CURVE_TO_CUBIC_SMOOTH_REL: return 4;
    case ARC_ABS:
    case ARC_REL: return 7;
    case LINE_TO_HORIZONTAL_ABS:
    case LINE_TO_HORIZONTAL_REL:
    case LINE_TO_VERTICAL_ABS:
    case LINE_TO_VERTICAL_REL: return 1;
    default: return 2;
    }
}

// What one instruction leaves for the next: the control point a smooth curve may reflect, and the
// code that left it.
struct State {
    // In absolute coordinates, also after a relative curve; not set after a move, line, arc or
    // close.
    Point2D point;
    // Stays 0 until the first known instruction has run.
    int code = 0;
};

// Reads the values of an instruction segment by segment; a segment cut short reads 0.
class Segments {
public:
    // The values are held by reference and must outlive this object.
    Segments(const std::vector<double>& values, std::size_t first, std::size_t size)
        : m_values(values), m_next(first), m_size(size) {}

    // A last segment with too few numbers is still handed out: with size 2, the values 10 10 20
    // give (10, 10) and then (20, 0).
    bool next()
    {
        if (m_next >= m_values.size())
            return false;
        m_start = m_next;
        m_next += m_size;
        return true;
    }
    double operator[](std::size_t i) const { return m_start + i < m_values.size() ? m_values[m_start + i] : 0.0; }
    Point2D point(std::size_t i) const { return Point2D((*this)[i], (*this)[i + 1]); }
    std::size_t remainingAfterFirst() const { return m_next; }

private:
    const std::vector<double>& m_values;
    std::size_t m_start = 0;
    std::size_t m_next;
    std::size_t m_size;
};

bool sameFamily(int code, int other)
{
    return (isCubicBezier(code) && isCubicBezier(other)) || (isQuadraticBezier(code) && isQuadraticBezier(other));
}

void arcStep(IDrawContext& context, const Point2D& p, const Point2D& e, double rx, double ry, double angle,
             double largeArc, double sweep)
{
    // The SVG rules: an arc back to its start is left out, a zero radius is a straight line. The
    // centre form would divide by zero for both.
    if (p == e)
        return;
    if (rx == 0.0 || ry == 0.0) {
        context.lineTo(e);
        return;
    }
    const ArcCentre a = arcToCenter(p.x, p.y, e.x, e.y, rx, ry, angle, largeArc, sweep);
    // cairo cuts an arc into a number of segments that grows with its radius: a radius far beyond
    // any surface (hostile or broken path data) is drawn as the straight line it practically is.
    constexpr double kMaxArcRadius = 1e7;
    // A centre or radius that is not finite would spoil the transformation, and a.rx is the
    // divisor in the scale below.
    if (!std::isfinite(a.cx) || !std::isfinite(a.cy) || !std::isfinite(a.rx) || !std::isfinite(a.ry) || a.rx == 0.0 ||
        std::abs(a.rx) > kMaxArcRadius || std::abs(a.ry) > kMaxArcRadius) {
        context.lineTo(e);
        return;
    }
    // The arc is drawn as a circle of radius a.rx around the origin, which the transformation
    // squeezes to a.ry, tilts and moves to the centre. Points are transformed as they are added,
    // so the path survives the restore while a later stroke keeps its even line width.
    context.save();
    context.translate(Point2D(a.cx, a.cy));
    context.rotate(angle * kPi / 180.0);
    context.scale(Point2D(1.0, a.ry / a.rx));
    const double a1 = a.startAngle * kPi / 180.0;
    const double a2 = a.sweepAngle * kPi / 180.0 + a1;
    // sweepAngle is never negative, so the choice of call gives the direction. A turn of -90 from
    // 180 arrives as 270, making the end 450 degrees; cairo's negative arc takes full turns off
    // until the end lies below the start, here at 90.
    if (sweep >= 1.0)
        context.arc(Point2D(0.0, 0.0), a.rx, a1, a2);
    else
        context.arcNegative(Point2D(0.0, 0.0), a.rx, a1, a2);
    context.restore();
}

State runInstruction(IDrawContext& context, const std::vector<double>& values, int code, const State& state,
                     std::size_t first = 0);

State lines(IDrawContext& context, const std::vector<double>& values, int code, std::size_t first)
{
    Segments s(values, first, segmentSize(code));
    while (s.next()) {
        switch (code) {
        case LINE_TO_ABS: context.lineTo(s.point(0)); break;
        case LINE_TO_REL: context.relLineTo(s.point(0)); break;
        case LINE_TO_HORIZONTAL_ABS: context.lineTo(Point2D(s[0], context.getCurrentPoint().y)); break;
        case LINE_TO_HORIZONTAL_REL: context.relLineTo(Point2D(s[0], 0.0)); break;
        case LINE_TO_VERTICAL_ABS: context.lineTo(Point2D(context.getCurrentPoint().x, s[0])); break;
        case LINE_TO_VERTICAL_REL: context.relLineTo(Point2D(0.0, s[0])); break;
        default: break;
        }
    }
    // Without a control point, a smooth curve that follows starts out from the current point.
    return State{Point2D(), code};
}

State runInstruction(IDrawContext& context, const std::vector<double>& values, int code, const State& state,
                     std::size_t first)
{
    switch (code) {
    case CLOSE_PATH:
        context.closePath();
        return State{Point2D(), code};

    case MOVE_TO_ABS:
    case MOVE_TO_REL: {
        Segments s(values, first, 2);
        s.next();  // an "M" without numbers still moves, to (0, 0)
        // A relative move that comes first may have no current point to start from, so it is taken
        // as absolute.
        if (code == MOVE_TO_ABS || state.code == 0)
            context.moveTo(s.point(0));
        else
            context.relMoveTo(s.point(0));
        // Further pairs are lines of the same kind: 0 0 10 10 20 0 moves to (0, 0), then draws to
        // (10, 10) and (20, 0).
        if (s.remainingAfterFirst() < values.size())
            return lines(context, values, code == MOVE_TO_ABS ? LINE_TO_ABS : LINE_TO_REL, s.remainingAfterFirst());
        return State{Point2D(), code};
    }

    case LINE_TO_ABS:
    case LINE_TO_REL:
    case LINE_TO_HORIZONTAL_ABS:
    case LINE_TO_HORIZONTAL_REL:
    case LINE_TO_VERTICAL_ABS:
    case LINE_TO_VERTICAL_REL:
        return lines(context, values, code, first);

    case CURVE_TO_CUBIC_ABS:
    case CURVE_TO_CUBIC_REL:
    case CURVE_TO_QUADRATIC_ABS:
    case CURVE_TO_QUADRATIC_REL:
    case CURVE_TO_CUBIC_SMOOTH_ABS:
    case CURVE_TO_CUBIC_SMOOTH_REL:
    case CURVE_TO_QUADRATIC_SMOOTH_ABS:
    case CURVE_TO_QUADRATIC_SMOOTH_REL: {
        // The control point of the segment before, when it is of the same curve family.
        Point2D control = sameFamily(code, state.code) ? state.point : Point2D();
        Segments s(values, first, segmentSize(code));
        while (s.next()) {
            // Read before the drawing call, which moves the current point; relative control points
            // count from here.
            const Point2D p = context.getCurrentPoint();
            // Mirrors the control point at p: p (10, 10) and control (5, 20) give (15, 0).
            const Point2D reflected = control.isSet() ? p * 2.0 - control : p;
            switch (code) {
            case CURVE_TO_CUBIC_ABS:
                context.curveTo(s.point(0), s.point(2), s.point(4));
                control = s.point(2);
                break;
            case CURVE_TO_CUBIC_REL:
                context.relCurveTo(s.point(0), s.point(2), s.point(4));
                control = p + s.point(2);
                break;
            case CURVE_TO_QUADRATIC_ABS:
                context.quadTo(s.point(0), s.point(2));
                control = s.point(0);
                break;
            case CURVE_TO_QUADRATIC_REL:
                context.relQuadTo(s.point(0), s.point(2));
                control = p + s.point(0);
                break;
            case CURVE_TO_CUBIC_SMOOTH_ABS:
                context.curveTo(reflected, s.point(0), s.point(2));
                control = s.point(0);
                break;
            case CURVE_TO_CUBIC_SMOOTH_REL:
                // The reflected point is absolute, so the relative points are made absolute too
                // instead of using relCurveTo.
                context.curveTo(reflected, p + s.point(0), p + s.point(2));
                control = p + s.point(0);
                break;
            case CURVE_TO_QUADRATIC_SMOOTH_ABS:
                context.quadTo(reflected, s.point(0));
                // The inferred control point is kept, so the next smooth quadratic in a run
                // reflects it in turn.
                control = reflected;
                break;
            default:  // CURVE_TO_QUADRATIC_SMOOTH_REL
                context.quadTo(reflected, p + s.point(0));
                control = reflected;
                break;
            }
        }
        // A curve instruction without numbers leaves no control point.
        if (values.size() <= first)
            control = Point2D();
        return State{control, code};
    }

    case ARC_ABS:
    case ARC_REL: {
        Segments s(values, first, 7);
        while (s.next()) {
            const Point2D p = context.getCurrentPoint();
            const Point2D e = code == ARC_ABS ? s.point(5) : p + s.point(5);
            arcStep(context, p, e, s[0], s[1], s[2], s[3], s[4]);
        }
        return State{Point2D(), code};
    }

    default:
        // An unknown code hands the state on untouched, so a smooth curve after it still finds the
        // earlier control point.
        return state;
    }
}

}  // namespace

// Puts the midpoint of the end points at the origin, turns by minus the angle so that the ellipse
// lies along the axes, finds the centre there and turns it back. From (0, 0) to (10, 10) with
// radii 10, angle 0, largeArc 0 and sweep 1, x1p and y1p are -5 and k is 1: centre (0, 10), start
// angle 270, sweep angle 90.
ArcCentre arcToCenter(double x1, double y1, double x2, double y2, double rx, double ry, double angle,
                      double largeArc, double sweep)
{
    const double dx = (x1 - x2) * 0.5;
    const double dy = (y1 - y2) * 0.5;
    const double phi = normDegrees(angle) * kDegToRad;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    const double x1p = cosPhi * dx + sinPhi * dy;
    const double y1p = cosPhi * dy - sinPhi * dx;

    rx = std::fabs(rx);
    ry = std::fabs(ry);
    // Above 1 the ellipse cannot reach both points. From (0, 0) to (20, 0) with radii 5 lambda is
    // 4, so both radii double to 10.
    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    if (lambda > 1.0) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }

    // Two centres fit the same points and radii, and the flags pick one. With sweep 0 the example
    // above has equal flags, k is -1 and the centre is (10, 0).
    const double sign = largeArc == sweep ? -1.0 : 1.0;
    const double rx2 = rx * rx, ry2 = ry * ry;
    const double num = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
    const double den = rx2 * y1p * y1p + ry2 * x1p * x1p;
    // For radii that were just scaled up num is 0 apart from rounding, and a tiny negative value
    // would make the root NaN.
    const double k = sign * std::sqrt(std::max(0.0, num / den));
    const double cxp = k * rx * y1p / ry;
    const double cyp = -k * ry * x1p / rx;

    ArcCentre result;
    result.cx = cosPhi * cxp - sinPhi * cyp + (x1 + x2) * 0.5;
    result.cy = sinPhi * cxp + cosPhi * cyp + (y1 + y2) * 0.5;
    result.rx = rx;
    result.ry = ry;

    const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
    const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
    const double lenU = std::hypot(ux, uy);
    const double lenV = std::hypot(vx, vy);
    // acos covers only 0 to 180 degrees, so the sign of uy picks the half; the clamp keeps
    // rounding errors inside its domain.
    const double start = (uy < 0.0 ? -1.0 : 1.0) * std::acos(std::clamp(ux / lenU, -1.0, 1.0)) * kRadToDeg;
    const double dot = std::clamp(ux * vx + uy * vy, -1.0, 1.0);
    double sweepAngle = (ux * vy - uy * vx < 0.0 ? -1.0 : 1.0) *
                        std::acos(std::clamp(dot / (lenU * lenV), -1.0, 1.0)) * kRadToDeg;
    // acos gives the shorter way round. Where that runs against the sweep flag, a full turn is
    // added or taken off: 90 with sweep 0 becomes -270.
    if (sweep == 0.0 && sweepAngle > 0.0)
        sweepAngle -= 360.0;
    else if (sweep == 1.0 && sweepAngle < 0.0)
        sweepAngle += 360.0;

    result.startAngle = normDegrees(start);
    result.sweepAngle = normDegrees(sweepAngle);
    return result;
}

Path::Ptr Path::create()
{
    Ptr path(new Path());
    path->setSelf(path);
    return path;
}

GraphicElement::Ptr Path::clone()
{
    Ptr copy = create();
    copy->GraphicElement::operator=(*this);
    copy->m_instructions = m_instructions;
    return copy;
}

void Path::drawPath(const IDrawContext::Ptr& context)
{
    if (m_instructions.empty())
        return;
    // Starts afresh on each call, so no control point carries over from an earlier drawing.
    State state;
    for (const auto& [values, code] : m_instructions)
        state = runInstruction(*context, values, code, state);
}

}  // namespace vardun::tavik::svg::graphicElements
