#include "vardun/tavik/cairo/CoverageMask.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace vardun::tavik {

namespace {

constexpr int kStateSize = 11;

/// What a mask is made under: the transformation (its translation too: a mask serves only where
/// it was made), the tolerance, the antialiasing, and the fill rule or the line.
struct State {
    double values[kStateSize] = {};

    bool operator==(const State& other) const noexcept
    {
        return std::equal(std::begin(values), std::end(values), std::begin(other.values));
    }
};

State describe(cairo_t* cr, CoverageMask::Operation operation)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    State state;
    double* v = state.values;
    v[0] = m.xx, v[1] = m.yx, v[2] = m.xy, v[3] = m.yy, v[4] = m.x0, v[5] = m.y0;
    v[6] = cairo_get_tolerance(cr);
    v[7] = double(cairo_get_antialias(cr));
    if (operation == CoverageMask::Operation::FILL) {
        v[8] = double(cairo_get_fill_rule(cr));
        v[9] = v[10] = -1.0;
    } else {
        v[8] = cairo_get_line_width(cr);
        v[9] = double(cairo_get_line_cap(cr)) + 4.0 * double(cairo_get_line_join(cr));
        v[10] = cairo_get_miter_limit(cr);
    }
    return state;
}

struct CairoKept final : ShapeCoverage::Kept {
    ~CairoKept() override
    {
        if (mask != nullptr)
            cairo_surface_destroy(mask);
    }
    State state;
    cairo_surface_t* mask = nullptr;
    bool refused = false;  // empty or larger than kMaxPixels under the state: left to cairo
    int x = 0, y = 0;  // the mask's top left pixel on the device
};

/// Whether a mask laid on the target composites as cairo's own fill or stroke would.
bool suits(cairo_t* cr, CoverageMask::Operation operation)
{
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
        return false;
    if (operation == CoverageMask::Operation::STROKE && cairo_get_dash_count(cr) != 0)
        return false;
    // A turned or sheared shape is a new state at every turn (a knob's handle follows its value):
    // cairo draws it itself, so that it is never drawn both ways.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0.0 || m.yx != 0.0)
        return false;
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (target == nullptr || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    double sx = 0.0, sy = 0.0;
    cairo_surface_get_device_scale(target, &sx, &sy);
    return sx == 1.0 && sy == 1.0;
}

/// The shape alone in an A8 image covering its ink on the device, or false when it is empty or
/// too large to keep. The ink's box is the path's grown by the line's reach (half the width, a
/// square cap's or a miter's corner beyond), which costs nothing like cairo's own stroke extents.
bool makeMask(cairo_t* cr, CoverageMask::Operation operation, CairoKept& kept)
{
    const bool fill = operation == CoverageMask::Operation::FILL;
    double ux0 = 0.0, uy0 = 0.0, ux1 = 0.0, uy1 = 0.0;
    cairo_path_extents(cr, &ux0, &uy0, &ux1, &uy1);
    if (!fill) {
        double reach = std::sqrt(2.0);
        if (cairo_get_line_join(cr) == CAIRO_LINE_JOIN_MITER)
            reach = std::max(reach, cairo_get_miter_limit(cr));
        const double grow = std::abs(cairo_get_line_width(cr)) / 2.0 * reach;
        ux0 -= grow, uy0 -= grow, ux1 += grow, uy1 += grow;
    }
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    const double corners[4][2] = {{ux0, uy0}, {ux1, uy0}, {ux0, uy1}, {ux1, uy1}};
    for (const auto& corner : corners) {
        double x = corner[0], y = corner[1];
        cairo_user_to_device(cr, &x, &y);
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    // A pixel more on every side holds the antialiasing at the box's edge.
    x0 = std::floor(x0) - 1.0, y0 = std::floor(y0) - 1.0, x1 = std::ceil(x1) + 1.0, y1 = std::ceil(y1) + 1.0;
    if (!(x1 - x0 > 2.0) || !(y1 - y0 > 2.0) || !((x1 - x0) * (y1 - y0) <= CoverageMask::kMaxPixels) ||
        !(std::abs(x0) < 1e9) || !(std::abs(y0) < 1e9)) {
        kept.refused = true;
        return false;
    }
    const int width = int(x1 - x0), height = int(y1 - y0);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* m = cairo_create(mask);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    matrix.x0 -= x0;
    matrix.y0 -= y0;
    cairo_set_matrix(m, &matrix);
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_append_path(m, path);
    cairo_path_destroy(path);
    cairo_set_tolerance(m, cairo_get_tolerance(cr));
    cairo_set_antialias(m, cairo_get_antialias(cr));
    cairo_set_source_rgba(m, 0.0, 0.0, 0.0, 1.0);
    if (fill) {
        cairo_set_fill_rule(m, cairo_get_fill_rule(cr));
        cairo_fill(m);
    } else {
        cairo_set_line_width(m, cairo_get_line_width(cr));
        cairo_set_line_cap(m, cairo_get_line_cap(cr));
        cairo_set_line_join(m, cairo_get_line_join(cr));
        cairo_set_miter_limit(m, cairo_get_miter_limit(cr));
        cairo_stroke(m);
    }
    const bool made = cairo_status(m) == CAIRO_STATUS_SUCCESS && cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(m);
    if (!made) {
        cairo_surface_destroy(mask);
        kept.refused = true;
        return false;
    }
    cairo_surface_flush(mask);
    kept.mask = mask;
    kept.x = int(x0);
    kept.y = int(y0);
    return true;
}

}  // namespace

bool CoverageMask::tryDraw(cairo_t* cr, ShapeCoverage& coverage, Operation operation)
{
    if (!suits(cr, operation))
        return false;
    const State state = describe(cr, operation);
    auto* kept = dynamic_cast<CairoKept*>(coverage.kept());
    if (kept == nullptr || !(kept->state == state)) {
        auto fresh = std::make_unique<CairoKept>();
        fresh->state = state;
        kept = fresh.get();
        coverage.keep(std::move(fresh));
    }
    if (kept->mask == nullptr && (kept->refused || !makeMask(cr, operation, *kept)))
        return false;
    // The source keeps the user space it was set in; only the mask is placed on the device.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, kept->mask, kept->x, kept->y);
    cairo_restore(cr);
    return true;
}

}  // namespace vardun::tavik
