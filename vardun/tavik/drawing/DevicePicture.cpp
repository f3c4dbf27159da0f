/*
 * Works out where a picture lies in device pixels, opens a context to draw it into an image, and
 * copies that image back to the device. placeOnDevice fills a DevicePlacement, which
 * pictureContext and paintOnDevice must then both be given, because one shifts the drawing into
 * the image and the other undoes that shift. Two process-wide atomics count the bytes that kept
 * pictures may hold and do hold.
 */
#include "vardun/tavik/drawing/DevicePicture.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <utility>

#include "vardun/tavik/drawing/ITavikFactory.h"

namespace vardun::tavik {

namespace {
std::atomic<std::size_t> s_budget{PictureBudget::kDefaultBytes};
std::atomic<std::size_t> s_used{0};
}  // namespace

// Lowering the budget frees nothing: reserve refuses until enough has been released.
void PictureBudget::set(std::size_t bytes) noexcept { s_budget.store(bytes); }
std::size_t PictureBudget::get() noexcept { return s_budget.load(); }
std::size_t PictureBudget::used() noexcept { return s_used.load(); }

bool PictureBudget::reserve(std::size_t bytes) noexcept
{
    std::size_t used = s_used.load();
    // A failed exchange reloads used with the current count, so the limit is checked again before
    // the next try.
    do {
        if (bytes > s_budget.load() || used > s_budget.load() - bytes)
            return false;
    } while (!s_used.compare_exchange_weak(used, used + bytes));
    return true;
}

// Must get back exactly what reserve granted; more would wrap the unsigned count.
void PictureBudget::release(std::size_t bytes) noexcept { s_used.fetch_sub(bytes); }

bool DevicePlacement::sameDrawing(const DevicePlacement& other) const
{
    // wholeX and wholeY are left out, so origins at 10.25 and 37.25 can share a picture, while
    // 10.5 needs another.
    return std::equal(linear, linear + 4, other.linear) && fractionX == other.fractionX &&
           fractionY == other.fractionY && x == other.x && y == other.y && width == other.width &&
           height == other.height;
}

bool placeOnDevice(IDrawContext& context, const Point2D& origin, const Rectangle& box, double mostPixels,
                   DevicePlacement& placement)
{
    math::Matrix m = math::identity3();
    context.getMatrix(m);
    if (!math::is3x3(m))
        return false;
    const double xx = m(0, 0), xy = m(0, 1), yx = m(1, 0), yy = m(1, 1);
    const double deviceX = xx * origin.x + xy * origin.y + m(0, 2);
    const double deviceY = yx * origin.x + yy * origin.y + m(1, 2);
    for (const double value : {xx, xy, yx, yy, deviceX, deviceY, double(box.getX()), double(box.getY()),
                               double(box.getWidth()), double(box.getHeight())})
        if (!std::isfinite(value))
            return false;
    if (!(box.getWidth() > 0) || !(box.getHeight() > 0) || std::abs(deviceX) > INT_MAX / 2 ||
        std::abs(deviceY) > INT_MAX / 2)
        return false;
    // floor keeps the fraction in 0..1 for negative positions too: -0.25 gives whole -1 and
    // fraction 0.75.
    const double wholeX = std::floor(deviceX), wholeY = std::floor(deviceY);
    const double fractionX = deviceX - wholeX, fractionY = deviceY - wholeY;
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    const double u0 = box.getX(), v0 = box.getY(), u1 = u0 + double(box.getWidth()), v1 = v0 + double(box.getHeight());
    // All four corners are needed, since rotation or shear can make any of them the extreme.
    for (const auto& [u, v] : {std::pair{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}}) {
        const double x = xx * u + xy * v + fractionX, y = yx * u + yy * v + fractionY;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    // Unscaled, a box from 0 to 5 at fraction 0.25 spans 0.25 to 5.25 and becomes pixels 0 to 6.
    x0 = std::floor(x0), y0 = std::floor(y0), x1 = std::ceil(x1), y1 = std::ceil(y1);
    // The negated comparisons also reject NaN from overflowing products.
    if (!((x1 - x0) * (y1 - y0) <= mostPixels) || !(x1 > x0) || !(y1 > y0))
        return false;
    placement.linear[0] = xx, placement.linear[1] = xy, placement.linear[2] = yx, placement.linear[3] = yy;
    placement.wholeX = wholeX, placement.wholeY = wholeY;
    placement.fractionX = fractionX, placement.fractionY = fractionY;
    placement.x = int(x0), placement.y = int(y0);
    placement.width = int(x1 - x0), placement.height = int(y1 - y0);
    return true;
}

IDrawContext::Ptr pictureContext(const IImageSurface::Ptr& image, const DevicePlacement& placement)
{
    auto drawing = image ? getTavikFactory()->createContext(image) : IDrawContext::Ptr();
    if (!drawing)
        return drawing;
    math::Matrix place = math::identity3();
    place(0, 0) = placement.linear[0], place(0, 1) = placement.linear[1];
    place(1, 0) = placement.linear[2], place(1, 1) = placement.linear[3];
    // With x -3 and fraction 0.25 the shift is 3.25, so user x -3 lands at 0.25 in the image,
    // unscaled.
    place(0, 2) = placement.fractionX - placement.x, place(1, 2) = placement.fractionY - placement.y;
    // Unclipped: the clip the picture is painted under cuts it as it would cut the drawing.
    drawing->setMatrix(place);
    return drawing;
}

void paintOnDevice(const IDrawContext::Ptr& context, const IImageSurface::Ptr& image, const DevicePlacement& placement)
{
    context->save();
    context->identityMatrix();
    // A sum of whole numbers, so image pixels fall exactly on device pixels.
    context->translate(Point2D(placement.wholeX + placement.x, placement.wholeY + placement.y));
    context->drawSurface(image, 1.0);
    context->restore();
}

}  // namespace vardun::tavik
