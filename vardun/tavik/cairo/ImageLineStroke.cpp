#include "vardun/tavik/cairo/ImageLineStroke.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vardun::tavik {

namespace {

// Device coordinates and widths past this are cairo's job (its own fixed point ends at 2^23).
constexpr double kMaxDeviceCoordinate = 4194304.0;  // 2^22
// The share of a pixel covered away from the ends depends only on how far its centre lies across
// the line: it is sampled this many times a pixel into a table of ready composited colours (an
// error below 1/40 of the colour at an edge), for strokes up to some 120 pixels wide (wider ones go
// to cairo).
constexpr int kProfileSamplesPerPixel = 32;
constexpr int kMaxProfileSamples = 2048;
constexpr int kRowsAhead = 8;

struct PixelBox {
    int x0, y0, x1, y1;  // [x0, x1) x [y0, y1)
};

/// The stroke in pixel coordinates: a rectangle along the unit direction (tx, ty) from the start.
struct Stroke {
    double x0, y0;
    double tx, ty;
    double length;
    double halfWidth;
    double major, minor;  // the larger and the smaller of |tx| and |ty|
    double reach;         // how far a pixel's square reaches from its centre along the line or across it
    double boxSplineScale;  // 1 / (2 major minor)
    double cornersX[4], cornersY[4];
    // The four sides, each from corner i to corner i + 1: their rows and dx / dy (0 when level).
    double sideTop[4], sideBottom[4], sideSlope[4];
};

/// pixman's rounded product of the four 8-bit channels of `x` with `a`.
inline std::uint32_t mul8x4(std::uint32_t x, std::uint32_t a)
{
    std::uint32_t rb = (x & 0x00ff00ffu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    std::uint32_t ag = ((x >> 8) & 0x00ff00ffu) * a + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return rb | ag;
}

/// pixman's OVER of a premultiplied pixel `s` on `d`, each channel saturated.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d)
{
    d = mul8x4(d, 255 - (s >> 24));
    std::uint32_t rb = (d & 0x00ff00ffu) + (s & 0x00ff00ffu);
    rb = (rb | (0x01000100u - ((rb >> 8) & 0x00010001u))) & 0x00ff00ffu;
    std::uint32_t ag = ((d >> 8) & 0x00ff00ffu) + ((s >> 8) & 0x00ff00ffu);
    ag = (ag | (0x01000100u - ((ag >> 8) & 0x00010001u))) & 0x00ff00ffu;
    return rb | (ag << 8);
}

#ifdef __SSE2__
/// over() on four pixels at once, with the same rounding and saturation.
inline void over4(const std::uint32_t* sources, std::uint32_t* pixels)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(0xff);
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sources));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const auto keep = [&](__m128i s16) {
        // 255 minus each pixel's alpha, in all four of its channels.
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        return _mm_xor_si128(alpha, full);
    };
    const auto times = [&](__m128i d16, __m128i k16) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, k16), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    const __m128i low = times(_mm_unpacklo_epi8(d, zero), keep(_mm_unpacklo_epi8(s, zero)));
    const __m128i high = times(_mm_unpackhi_epi8(d, zero), keep(_mm_unpackhi_epi8(s, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm_adds_epu8(_mm_packus_epi16(low, high), s));
}
#endif

/// The area of the unit square centred on the origin that lies where n.q <= e, for the stroke's unit
/// normal n (the square's box spline: no branch, since
/// across a row of pixels every case comes in turn).
inline double halfPlaneArea(const Stroke& s, double e)
{
    const auto ramp = [](double x) { return x > 0 ? x * x : 0.0; };
    const double u = e + s.reach;
    if (s.minor < 1e-6)  // the same for every pixel of a line: the edge runs along the grid
        return std::clamp(u / s.major, 0.0, 1.0);
    return std::clamp((ramp(u) - ramp(u - s.major) - ramp(u - s.minor) + ramp(u - s.major - s.minor)) * s.boxSplineScale,
                      0.0, 1.0);
}

/// The area of the unit square centred on (cx, cy) (relative to the start) inside the stroke, by
/// clipping the square with the stroke's four sides: for the pixels at the ends.
double exactArea(const Stroke& s, double cx, double cy)
{
    double xs[2][8] = {{cx - 0.5, cx + 0.5, cx + 0.5, cx - 0.5}};
    double ys[2][8] = {{cy - 0.5, cy - 0.5, cy + 0.5, cy + 0.5}};
    int count = 4;
    int from = 0;
    const double nx = -s.ty, ny = s.tx;
    // Each side keeps the points where gx * x + gy * y <= k.
    const double sides[4][3] = {
        {nx, ny, s.halfWidth}, {-nx, -ny, s.halfWidth}, {-s.tx, -s.ty, 0.0}, {s.tx, s.ty, s.length}};
    for (const auto& side : sides) {
        const int to = 1 - from;
        int out = 0;
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const double di = side[0] * xs[from][i] + side[1] * ys[from][i] - side[2];
            const double dj = side[0] * xs[from][j] + side[1] * ys[from][j] - side[2];
            if (di <= 0) {
                xs[to][out] = xs[from][i];
                ys[to][out] = ys[from][i];
                ++out;
            }
            if ((di < 0 && dj > 0) || (di > 0 && dj < 0)) {
                const double f = di / (di - dj);
                xs[to][out] = xs[from][i] + f * (xs[from][j] - xs[from][i]);
                ys[to][out] = ys[from][i] + f * (ys[from][j] - ys[from][i]);
                ++out;
            }
        }
        count = out;
        from = to;
        if (count < 3)
            return 0;
    }
    double twice = 0;
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        twice += xs[from][i] * ys[from][j] - xs[from][j] * ys[from][i];
    }
    return std::min(1.0, std::abs(twice) / 2);
}

/// The x range [low, high] the stroke's rectangle takes between the heights `top` and `bottom`
/// (empty, low > high, when it takes none).
void bandExtent(const Stroke& s, double top, double bottom, double& low, double& high)
{
    low = HUGE_VAL;
    high = -HUGE_VAL;
    for (int i = 0; i < 4; ++i) {
        if (s.sideBottom[i] < top || s.sideTop[i] > bottom)
            continue;
        const double x = s.cornersX[i], y = s.cornersY[i];
        if (s.sideTop[i] == s.sideBottom[i]) {
            const double otherX = s.cornersX[(i + 1) % 4];
            low = std::min(low, std::min(x, otherX));
            high = std::max(high, std::max(x, otherX));
            continue;
        }
        const double xTop = x + (std::clamp(top, s.sideTop[i], s.sideBottom[i]) - y) * s.sideSlope[i];
        const double xBottom = x + (std::clamp(bottom, s.sideTop[i], s.sideBottom[i]) - y) * s.sideSlope[i];
        low = std::min(low, std::min(xTop, xBottom));
        high = std::max(high, std::max(xTop, xBottom));
    }
}

/// The largest whole number not above `v` (|v| below 2^31).
inline int floorOf(double v)
{
    const int i = int(v);
    return i - (double(i) > v);
}

/// Composites the premultiplied solid colour `source` (0xAARRGGBB) through the stroke's coverage
/// over the pixels of `box`.
void composite(const Stroke& s, const PixelBox& box, unsigned char* data, int stride, std::uint32_t source,
               const std::uint32_t* profile, int samples)
{
    // The pixels a row's memory holds, its padding included.
    const int rowPixels = stride / 4;
    int top = box.y0, bottom = box.y1;
    top = std::max(top, int(std::floor(std::min({s.cornersY[0], s.cornersY[1], s.cornersY[2], s.cornersY[3]}))));
    bottom = std::min(bottom, int(std::ceil(std::max({s.cornersY[0], s.cornersY[1], s.cornersY[2], s.cornersY[3]}))));
    const double outer = s.halfWidth + s.reach;
    const double rowShift = std::abs(s.ty) > 1e-9 ? s.tx / s.ty : 0.0;
    const double endZone = s.reach, farEndZone = s.length - s.reach;
    for (int py = top; py < bottom; ++py) {
        double low, high;
        const double rowTop = py, rowBottom = py + 1;
        if (s.sideTop[0] <= rowTop && rowBottom <= s.sideBottom[0] && s.sideTop[2] <= rowTop &&
            rowBottom <= s.sideBottom[2] && (s.sideBottom[1] < rowTop || s.sideTop[1] > rowBottom) &&
            (s.sideBottom[3] < rowTop || s.sideTop[3] > rowBottom)) {
            // Between the ends (most rows) the row meets only the two long sides: what bandExtent()
            // works out, without its look at the others.
            const double a = s.cornersX[0] + (rowTop - s.cornersY[0]) * s.sideSlope[0];
            const double b = s.cornersX[0] + (rowBottom - s.cornersY[0]) * s.sideSlope[0];
            const double c = s.cornersX[2] + (rowTop - s.cornersY[2]) * s.sideSlope[2];
            const double d = s.cornersX[2] + (rowBottom - s.cornersY[2]) * s.sideSlope[2];
            low = std::min(std::min(a, b), std::min(c, d));
            high = std::max(std::max(a, b), std::max(c, d));
        } else {
            bandExtent(s, rowTop, rowBottom, low, high);
        }
        if (!(low <= high))
            continue;
        const int left = std::max(box.x0, floorOf(low));
        const int right = std::min(box.x1, -floorOf(-high));
        if (left >= right)
            continue;  // the row's part of the line lies beside the box
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(py) * stride);
        // Each row lies in a page of its own, too far for the processor to see it coming: the row
        // some way ahead is fetched while this one is drawn (a tenth to a third of the time).
        if (py + kRowsAhead < bottom) {
            const int ahead = std::clamp(int(left + kRowsAhead * rowShift), box.x0, box.x1 - 1);
            __builtin_prefetch(data + std::ptrdiff_t(py + kRowsAhead) * stride + std::ptrdiff_t(ahead) * 4, 1);
        }
        // Across and along the line from the start, for the centre of the row's first pixel; each
        // step right adds -ty and tx.
        const double cx = left + 0.5 - s.x0, cy = py + 0.5 - s.y0;
        double across = cy * s.tx - cx * s.ty;
        double along = cx * s.tx + cy * s.ty;
        const double alongLast = along + (right - 1 - left) * s.tx;
        if (std::min(along, alongLast) >= endZone && std::max(along, alongLast) <= farEndZone) {
            // No end near (most rows): the profile alone, by the distance across; its last entry is
            // bare, so pixels past the sides index it.
            double index = across * kProfileSamplesPerPixel;
            const double step = -s.ty * kProfileSamplesPerPixel;
            int px = left;
#ifdef __SSE2__
            const __m128 lanes = _mm_mul_ps(_mm_set_ps(3, 2, 1, 0), _mm_set1_ps(float(step)));
            const __m128 last = _mm_set1_ps(float(samples - 1));
            const __m128 sign = _mm_set1_ps(-0.0f), half = _mm_set1_ps(0.5f);
            // The last few pixels of the row go four at a time as well where the row's memory goes
            // on: the lanes past its end take the bare entry, which leaves a pixel as it is.
            for (; px < right && px + 4 <= rowPixels; px += 4, index += 4 * step) {
                const __m128 at = _mm_andnot_ps(sign, _mm_add_ps(_mm_set1_ps(float(index)), lanes));
                alignas(16) std::int32_t indices[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(indices),
                                _mm_cvttps_epi32(_mm_min_ps(_mm_add_ps(at, half), last)));
                for (int lane = std::max(0, right - px); lane < 4; ++lane)
                    indices[lane] = samples - 1;
                const std::uint32_t sources[4] = {profile[indices[0]], profile[indices[1]], profile[indices[2]],
                                                  profile[indices[3]]};
                over4(sources, row + px);
            }
#endif
            for (; px < right; ++px, index += step)
                row[px] = over(profile[std::min(int(std::abs(index) + 0.5), samples - 1)], row[px]);
            continue;
        }
        for (int px = left; px < right; ++px, across -= s.ty, along += s.tx) {
            if (along >= endZone && along <= farEndZone) {
                if (std::abs(across) < outer)
                    row[px] = over(profile[std::min(int(std::abs(across) * kProfileSamplesPerPixel + 0.5), samples - 1)],
                                   row[px]);
                continue;
            }
            if (along <= -endZone || along >= s.length + endZone || std::abs(across) >= outer)
                continue;
            const auto mask = std::uint32_t(exactArea(s, px + 0.5 - s.x0, py + 0.5 - s.y0) * 255.0 + 0.5);
            if (mask != 0)
                row[px] = over(mul8x4(source, mask), row[px]);
        }
    }
}

/// A colour channel as pixman gets it from cairo: premultiplied, 16 bits, then the high byte.
std::uint32_t channel(double value, double alpha)
{
    const double v = std::clamp(value, 0.0, 1.0) * std::clamp(alpha, 0.0, 1.0);
    return std::uint32_t(v * 65535.0 + 0.5) >> 8;
}

bool isWhole(double v)
{
    return std::abs(v - std::round(v)) < 1e-6;
}

/// The device position cairo keeps for a user coordinate: 24.8 fixed point.
double snapped(double v)
{
    return std::round(v * 256.0) / 256.0;
}

}  // namespace

bool ImageLineStroke::tryStroke(cairo_t* cr, const Box* oneBox)
{
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER ||
        cairo_get_antialias(cr) == CAIRO_ANTIALIAS_NONE || cairo_get_line_cap(cr) != CAIRO_LINE_CAP_BUTT ||
        cairo_get_dash_count(cr) != 0)
        return false;
    cairo_pattern_t* source = cairo_get_source(cr);
    double red = 0, green = 0, blue = 0, alpha = 0;
    if (cairo_pattern_get_type(source) != CAIRO_PATTERN_TYPE_SOLID ||
        cairo_pattern_get_rgba(source, &red, &green, &blue, &alpha) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return false;
    double scaleX = 0, scaleY = 0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (scaleX != 1 || scaleY != 1 || m.xy != 0 || m.yx != 0 || m.xx != m.yy || !(m.xx > 0))
        return false;
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    const double scale = m.xx;
    const auto toPixelX = [&](double x) { return x * scale + m.x0 + offsetX; };
    const auto toPixelY = [&](double y) { return y * scale + m.y0 + offsetY; };

    Stroke s{};
    s.halfWidth = cairo_get_line_width(cr) * scale / 2;
    if (!(s.halfWidth > 0 && s.halfWidth < kMaxDeviceCoordinate))
        return false;

    // The path: one move and one line.
    double x1 = 0, y1 = 0;
    cairo_path_t* path = cairo_copy_path(cr);
    const bool oneLine = path->status == CAIRO_STATUS_SUCCESS && path->num_data == 4 &&
                         path->data[0].header.type == CAIRO_PATH_MOVE_TO && path->data[0].header.length == 2 &&
                         path->data[2].header.type == CAIRO_PATH_LINE_TO && path->data[2].header.length == 2;
    if (oneLine) {
        s.x0 = snapped(toPixelX(path->data[1].point.x));
        s.y0 = snapped(toPixelY(path->data[1].point.y));
        x1 = snapped(toPixelX(path->data[3].point.x));
        y1 = snapped(toPixelY(path->data[3].point.y));
    }
    cairo_path_destroy(path);
    if (!oneLine)
        return false;
    for (const double v : {s.x0, s.y0, x1, y1})
        if (!(std::abs(v) < kMaxDeviceCoordinate))
            return false;
    s.length = std::hypot(x1 - s.x0, y1 - s.y0);
    if (!(s.length > 0))
        return false;
    s.tx = (x1 - s.x0) / s.length;
    s.ty = (y1 - s.y0) / s.length;
    s.major = std::max(std::abs(s.tx), std::abs(s.ty));
    s.minor = std::min(std::abs(s.tx), std::abs(s.ty));
    s.reach = (s.major + s.minor) / 2;
    const double nx = -s.ty * s.halfWidth, ny = s.tx * s.halfWidth;
    const double cornersX[4] = {s.x0 + nx, x1 + nx, x1 - nx, s.x0 - nx};
    const double cornersY[4] = {s.y0 + ny, y1 + ny, y1 - ny, s.y0 - ny};
    std::memcpy(s.cornersX, cornersX, sizeof cornersX);
    std::memcpy(s.cornersY, cornersY, sizeof cornersY);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        s.sideTop[i] = std::min(cornersY[i], cornersY[j]);
        s.sideBottom[i] = std::max(cornersY[i], cornersY[j]);
        s.sideSlope[i] = cornersY[i] == cornersY[j] ? 0.0 : (cornersX[j] - cornersX[i]) / (cornersY[j] - cornersY[i]);
    }
    s.boxSplineScale = s.minor < 1e-6 ? 0.0 : 1.0 / (2 * s.major * s.minor);

    // The clip, in whole pixels of the target. A rectangle between pixels (a component's own
    // bounds, as a pane clips each child to) is taken when it holds the whole stroke or none of it:
    // only its edges would cut, and none crosses the stroke.
    const int width = cairo_image_surface_get_width(target);
    const int height = cairo_image_surface_get_height(target);
    const double strokeLeft = *std::min_element(s.cornersX, s.cornersX + 4);
    const double strokeRight = *std::max_element(s.cornersX, s.cornersX + 4);
    const double strokeTop = *std::min_element(s.cornersY, s.cornersY + 4);
    const double strokeBottom = *std::max_element(s.cornersY, s.cornersY + 4);
    // The clip's rectangles in pixels: cairo's list (however long: the stale areas of a picture
    // brought up to date in one pass make a region of dozens), or the caller's one box when cairo
    // has none. cairo lists a clip's rectangles apart from each other, so no pixel is drawn twice.
    std::vector<PixelBox> boxes;
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    bool representable = false;
    int rectangleCount = 0;
    if (clip->status == CAIRO_STATUS_SUCCESS) {
        representable = true;
        rectangleCount = clip->num_rectangles;
    } else if (clip->status == CAIRO_STATUS_CLIP_NOT_REPRESENTABLE && oneBox != nullptr) {
        representable = true;
        rectangleCount = 1;
    }
    for (int i = 0; representable && i < rectangleCount; ++i) {
        double left, top, right, bottom;
        if (clip->status == CAIRO_STATUS_SUCCESS) {
            const cairo_rectangle_t& r = clip->rectangles[i];
            left = toPixelX(r.x);
            top = toPixelY(r.y);
            right = toPixelX(r.x + r.width);
            bottom = toPixelY(r.y + r.height);
        } else {
            left = oneBox->x0 + offsetX;
            top = oneBox->y0 + offsetY;
            right = oneBox->x1 + offsetX;
            bottom = oneBox->y1 + offsetY;
        }
        if (!isWhole(left) || !isWhole(top) || !isWhole(right) || !isWhole(bottom)) {
            if (strokeRight <= left || strokeLeft >= right || strokeBottom <= top || strokeTop >= bottom)
                continue;  // the stroke lies wholly outside it
            if (!(left <= strokeLeft && strokeRight <= right && top <= strokeTop && strokeBottom <= bottom)) {
                representable = false;
                break;
            }
            left = std::floor(left);
            top = std::floor(top);
            right = std::ceil(right);
            bottom = std::ceil(bottom);
        }
        const auto column = [&](double x) { return int(std::round(std::clamp(x, 0.0, double(width)))); };
        const auto line = [&](double y) { return int(std::round(std::clamp(y, 0.0, double(height)))); };
        // Only the part the stroke's box meets.
        const PixelBox box{std::max(column(left), column(std::floor(strokeLeft))),
                           std::max(line(top), line(std::floor(strokeTop))),
                           std::min(column(right), column(std::ceil(strokeRight))),
                           std::min(line(bottom), line(std::ceil(strokeBottom)))};
        double low, high;
        bandExtent(s, box.y0, box.y1, low, high);
        if (box.x0 < box.x1 && box.y0 < box.y1 && low <= high && std::floor(low) < box.x1 && std::ceil(high) > box.x0)
            boxes.push_back(box);
    }
    cairo_rectangle_list_destroy(clip);
    if (!representable)
        return false;

    const std::uint32_t colour = (channel(1.0, alpha) << 24) | (channel(red, alpha) << 16) |
                                 (channel(green, alpha) << 8) | channel(blue, alpha);
    const double outer = s.halfWidth + s.reach;
    const int samples = int(std::ceil(outer * kProfileSamplesPerPixel)) + 1;
    if (samples > kMaxProfileSamples)
        return false;
    if (!boxes.empty() && (colour >> 24) != 0) {
        cairo_surface_flush(target);
        unsigned char* data = cairo_image_surface_get_data(target);
        if (data == nullptr)
            return false;
        // The profile is the same on both sides of the line and full where no pixel's square reaches
        // past a side: only the edges are worked out.
        std::uint32_t profile[kMaxProfileSamples];
        for (int i = 0; i < samples; ++i) {
            const double across = double(i) / kProfileSamplesPerPixel;
            const double area = across <= s.halfWidth - s.reach
                                    ? 1.0
                                    : halfPlaneArea(s, s.halfWidth - across) - halfPlaneArea(s, -s.halfWidth - across);
            profile[i] = mul8x4(colour, std::uint32_t(area * 255.0 + 0.5));
        }
        const int stride = cairo_image_surface_get_stride(target);
        for (const PixelBox& box : boxes)
            composite(s, box, data, stride, colour, profile, samples);
        cairo_surface_mark_dirty(target);
    }
    cairo_new_path(cr);
    return true;
}

}  // namespace vardun::tavik
