#pragma once
// Pictures whose pixels line up with a device's: something drawn once into an image under the
// device's scale and fraction of a pixel, and painted again and again as a plain copy. Every paint
// of one picture puts down the same pixels, so a repaint of a part agrees exactly with a full paint.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "vardun/math/Matrix.h"
#include "vardun/tavik/drawing/IDrawContext.h"
#include "vardun/tavik/drawing/IImageSurface.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik {

/// Where a picture lies on the device. A picture made for one placement serves another that is the
/// same but for its whole pixels (sameDrawing).
struct DevicePlacement {
    /// The device matrix's linear part (xx, xy, yx, yy).
    double linear[4] = {};
    /// Where the picture's origin lands on the device, split into whole pixels and the rest.
    double wholeX = 0, wholeY = 0;
    double fractionX = 0, fractionY = 0;
    /// The picture's box in device pixels from (wholeX, wholeY).
    int x = 0, y = 0, width = 0, height = 0;

    /// The same pixels drawn: the same linear part, fractions and box.
    bool sameDrawing(const DevicePlacement& other) const;
};

/// The placement of a picture of `box` (user coordinates from `origin`, a user point) for `context`
/// as its matrix stands, out to whole pixels; false when something is not finite, the box is empty
/// or the picture would have more than `mostPixels` pixels.
bool placeOnDevice(IDrawContext& context, const Point2D& origin, const Rectangle& box, double mostPixels,
                   DevicePlacement& placement);
/// A context on `image` (of the placement's size) that draws from the placement's origin as the
/// device draws from it, unclipped; empty when the factory gives none.
IDrawContext::Ptr pictureContext(const IImageSurface::Ptr& image, const DevicePlacement& placement);
/// Copies `image` to its place under the context's clip; the context's state comes back.
void paintOnDevice(const IDrawContext::Ptr& context, const IImageSurface::Ptr& image, const DevicePlacement& placement);

/// The pixels all kept pictures of the process may hold together (kDefaultBytes unless set). A
/// picture that would pass it is drawn and painted all the same, but not kept: the pixels are
/// those a kept one gives, only drawn again at the next paint. Any thread.
struct PictureBudget {
    static constexpr std::size_t kDefaultBytes = std::size_t(16) << 20;
    static void set(std::size_t bytes) noexcept;
    static std::size_t get() noexcept;
    /// The bytes kept pictures hold now.
    static std::size_t used() noexcept;
    /// Takes `bytes` of the budget; false, taking nothing, when they would pass it.
    static bool reserve(std::size_t bytes) noexcept;
    static void release(std::size_t bytes) noexcept;
};

/// Pictures of the last few looks of one thing (`Look`: equality-comparable), each at its
/// placement; the one used longest ago makes room for a new one, in its own pixels when it has the
/// same size. Kept pictures count against the PictureBudget. Window thread.
template <class Look>
class DevicePictures {
public:
    explicit DevicePictures(std::size_t capacity) : m_capacity(capacity) {}
    ~DevicePictures() { clear(); }
    DevicePictures(const DevicePictures&) = delete;
    DevicePictures& operator=(const DevicePictures&) = delete;

    /// Paints the picture of `look` at `placement`, drawn first by draw(pictureContext) when none is
    /// kept; false, painting nothing, when no picture can be made.
    template <class Draw>
    bool paint(const IDrawContext::Ptr& context, const DevicePlacement& placement, const Look& look, Draw&& draw)
    {
        Entry* entry = nullptr;
        for (auto& kept : m_entries)
            if (kept.look == look && kept.placement.sameDrawing(placement)) {
                entry = &kept;
                break;
            }
        if (entry == nullptr) {
            if (m_entries.size() < m_capacity) {
                m_entries.emplace_back();
                entry = &m_entries.back();
            } else {
                entry = &*std::min_element(m_entries.begin(), m_entries.end(),
                                           [](const Entry& a, const Entry& b) { return a.used < b.used; });
            }
            // Until it is drawn, the entry matches nothing (an empty box never does), also when the
            // drawing throws.
            IImageSurface::Ptr image = std::move(entry->image);
            entry->placement = DevicePlacement();
            const std::size_t bytes = std::size_t(placement.width) * std::size_t(placement.height) * 4;
            if (image && image->getSize().getWidth() == placement.width &&
                image->getSize().getHeight() == placement.height) {
                image->clear(Rectangle(0, 0, placement.width, placement.height));
            } else {
                image.reset();
                PictureBudget::release(entry->bytes);
                entry->bytes = PictureBudget::reserve(bytes) ? bytes : 0;
                image = getTavikFactory()->createImageSurface(placement.width, placement.height);
            }
            if (!image) {
                PictureBudget::release(entry->bytes);
                entry->bytes = 0;
                return false;
            }
            // Kept from here on (within the budget), so that its bytes leave with the entry.
            if (entry->bytes != 0)
                entry->image = image;
            const auto drawing = pictureContext(image, placement);
            if (!drawing)
                return false;
            draw(drawing);
            ++m_drawn;
            if (entry->bytes == 0) {
                // Past the budget: painted once, not kept.
                paintOnDevice(context, image, placement);
                return true;
            }
            entry->placement = placement;
            entry->look = look;
        }
        entry->used = ++m_uses;
        paintOnDevice(context, entry->image, placement);
        return true;
    }

    void clear()
    {
        for (const Entry& entry : m_entries)
            PictureBudget::release(entry.bytes);
        m_entries.clear();
    }
    /// How many pictures were drawn (for tests and benches).
    std::uint64_t drawn() const { return m_drawn; }

private:
    struct Entry {
        IImageSurface::Ptr image;
        DevicePlacement placement;
        Look look;
        std::uint64_t used = 0;
        std::size_t bytes = 0;  // of the budget, while the entry keeps its image
    };
    std::size_t m_capacity;
    std::vector<Entry> m_entries;
    std::uint64_t m_uses = 0;
    std::uint64_t m_drawn = 0;
};

}  // namespace vardun::tavik
