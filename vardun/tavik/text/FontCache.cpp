/*
 * Draws and measures text from glyphs rendered once per style. A style (font, colours, stroke
 * width) selects a glyph map, one surface that holds the picture of each character together with
 * its metrics. drawText first tries to paint the whole text as one cached picture composed from
 * that map, and copies glyph by glyph when this is not possible. Maps and text pictures sit in two
 * separate lists ordered by last use, each with an upper limit; the pictures also count against a
 * shared byte budget. Both lists change on lookups too and no lock is taken here, so calls need to
 * come from one thread at a time.
 */
#include "vardun/tavik/text/FontCache.h"

#include "vardun/com/SingletonHolder.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/drawing/ITavikFactory.h"

#include <boost/functional/hash.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vardun::tavik {

namespace {

using vardun::com::exceptions::IllegalStateException;

// Extent of the placed glyphs: width and height span the glyphs alone, right and bottom are
// measured from the map's origin and so set the surface size. Without glyphs the starting values
// remain, which is why the caller checks for an empty list.
struct Bounds {
    double width = std::numeric_limits<double>::max();
    double height = std::numeric_limits<double>::max();
    double right = 0.0;
    double bottom = 0.0;
};

// Places the glyphs left-aligned in rows no wider than the map (a glyph wider than that gets a row
// of its own), kGlyphGap apart and from the map's edges. A row is as high as the integer part of its
// tallest glyph, and each glyph is centred vertically in its row.
Bounds flowGlyphs(const std::vector<GlyphHelper*>& items, double maxWidth, double gap)
{
    Bounds bounds;
    if (items.empty())
        return bounds;

    double verticalPosition = gap;
    std::size_t rowFirst = 0;
    double rowWidth = 0.0;
    int rowHeight = 0;
    // Runs only once a row is complete, because centring needs the final row height: a glyph 7
    // high in a row of 12 starts 2.5 below the row's top.
    const auto placeRow = [&](std::size_t end) {
        double x = gap;
        for (std::size_t i = rowFirst; i < end; ++i) {
            items[i]->x = x;
            items[i]->y = verticalPosition + (rowHeight - items[i]->height) / 2.0;
            x += items[i]->width + gap;
        }
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const double w = items[i]->width;
        const double h = items[i]->height;
        // A row width of 0 means that the row is still empty, so its first glyph is accepted
        // whatever its width. Otherwise the gaps at both edges and between the glyphs count: with
        // a gap of 2, a row of 50 and a glyph of 10 need 66.
        if (rowWidth == 0.0 || gap + rowWidth + gap + w + gap <= maxWidth) {
            rowWidth += (rowWidth == 0.0 ? 0.0 : gap) + w;
            rowHeight = std::max(rowHeight, static_cast<int>(h));
            continue;
        }
        // The finished row is placed before its position, first index and height are overwritten
        // for the next one.
        placeRow(i);
        verticalPosition += gap + rowHeight;
        rowFirst = i;
        rowWidth = w;
        rowHeight = static_cast<int>(h);
    }
    // The loop places a row only when the next glyph overflows it, so the last row is still open
    // here.
    placeRow(items.size());

    double x0 = std::numeric_limits<double>::max(), y0 = x0;
    double x1 = std::numeric_limits<double>::lowest(), y1 = x1;
    for (const GlyphHelper* g : items) {
        x0 = std::min(x0, g->x);
        y0 = std::min(y0, g->y);
        x1 = std::max(x1, g->x + g->width);
        y1 = std::max(y1, g->y + g->height);
    }
    bounds.width = x1 - x0;
    bounds.height = y1 - y0;
    bounds.right = x1;
    bounds.bottom = y1;
    return bounds;
}

// Whether a picture copied to `box` (user coordinates) can touch a pixel inside the clip. The clip
// is whole pixels, and a picture between pixels blends only into the pixels its box meets, so the
// boxes meeting is enough; the margin is for rounding.
bool meetsClip(const Rectangle& clip, const Rectangle& box)
{
    constexpr double kMargin = 1.0;
    return box.getX() - kMargin < clip.getFarCorner().x && clip.getX() < box.getFarCorner().x + kMargin &&
           box.getY() - kMargin < clip.getFarCorner().y && clip.getY() < box.getFarCorner().y + kMargin;
}

// Used for the measuring and for the rendering context alike; with different settings the glyphs
// would not fit the areas measured for them.
void applyKey(IDrawContext& context, const FontCache::GlyphMapKey& key)
{
    context.setFont(key.font);
    context.setFillColor(key.fillColor);
    context.setStrokeColor(key.strokeColor);
    context.setStrokeWidth(key.strokeWidth);
}

}  // namespace

// Each value hashed here must also count in the key's equality, or equal keys could land in
// different buckets and a cached map would not be found.
std::size_t FontCache::GlyphMapKeyHash::operator()(const GlyphMapKey& key) const
{
    std::size_t seed = 0;
    boost::hash_combine(seed, hash_value(key.strokeColor));
    boost::hash_combine(seed, hash_value(key.fillColor));
    boost::hash_combine(seed, key.strokeWidth);
    std::size_t fontSeed = 0;
    boost::hash_combine(fontSeed, key.font.family);
    boost::hash_combine(fontSeed, double(key.font.size));
    boost::hash_combine(fontSeed, static_cast<std::int32_t>(key.font.slant));
    boost::hash_combine(fontSeed, static_cast<std::int32_t>(key.font.weight));
    boost::hash_combine(seed, fontSeed);
    return seed;
}

// The budget is shared beyond this object, so the bytes of the pictures still held are handed
// back.
FontCache::~FontCache()
{
    for (const TextPicture& picture : m_textPictures)
        PictureBudget::release(picture.bytes);
}

FontCache& FontCache::instance()
{
    return vardun::com::SingletonHolder<FontCache>::instance();
}

// Front of m_ages is the style used last. The result is shared, so a map evicted later stays alive
// for as long as a caller or a text picture holds it.
std::shared_ptr<const FontCache::GlyphMap> FontCache::getGlyphMap(const GlyphMapKey& key)
{
    const auto found = m_maps.find(key);
    if (found != m_maps.end()) {
        // Splicing moves the list node without copying it, so the iterator stored in the entry
        // stays valid.
        m_ages.splice(m_ages.begin(), m_ages, found->second.age);
        return found->second.map;
    }
    // Built before anything is filed, so a failure leaves no entry under the key.
    std::shared_ptr<const GlyphMap> map = buildGlyphMap(key);
    if (m_maps.size() >= kMaxGlyphMaps) {
        // The map entry goes first, since its key is read from the list node that the next line
        // destroys.
        m_maps.erase(m_ages.back());
        m_ages.pop_back();
    }
    m_ages.push_front(key);
    const auto [inserted, ok] = m_maps.emplace(key, Entry{map, m_ages.begin()});
    if (!ok) {
        m_ages.pop_front();
        VARDUN_THROW(IllegalStateException, "getGlyphMap failed.");
    }
    return inserted->second.map;
}

// Works in two passes: measure every glyph on a context of its own and lay them out, then create a
// surface of the resulting size and render into it. The glyph array is filled in place, as the
// layout writes positions through pointers into it.
std::shared_ptr<FontCache::GlyphMap> FontCache::buildGlyphMap(const GlyphMapKey& key)
{
    ITavikFactory* factory = getTavikFactory();
    IDrawContext::Ptr measure = factory->createContext();
    applyKey(*measure, key);

    auto map = std::make_shared<GlyphMap>();
    std::vector<GlyphHelper*> placed;
    for (std::size_t i = 0; i < kGlyphCount; ++i) {
        GlyphHelper& g = map->glyphs[i];
        // Index i stands for character 32 + i, so 33 is "A". Index 0, the blank, is measured as
        // "o", which gives it a width to advance by.
        g.c = static_cast<unsigned char>(i == 0 ? 'o' : 32 + i);
        const IDrawContext::TextExtents e = measure->getTextExtents(std::string(1, static_cast<char>(g.c)));
        g.width = e.width;
        g.height = e.height;
        g.xBearing = e.xBearing;
        g.yBearing = e.yBearing;
        // The y bearing is negative for ink above the baseline, so a bearing of -9 raises the
        // ascent to 9.
        map->ascent = std::max(map->ascent, -e.yBearing);
        if (g.width != 0.0 && g.height != 0.0)
            placed.push_back(&g);
        else
            g.c = 0;
    }
    const Bounds bounds = flowGlyphs(placed, kGlyphMapWidth, kGlyphGap);
    // Has to come before the surface is created, because an empty layout carries no usable size.
    if (placed.empty() || bounds.width == 0.0 || bounds.height == 0.0)
        VARDUN_THROW(IllegalStateException, "creating fontmap failed.");

    map->surface = factory->createImageSurface(static_cast<std::int32_t>(std::ceil(bounds.right + kGlyphGap)),
                                               static_cast<std::int32_t>(std::ceil(bounds.bottom + kGlyphGap)));
    IDrawContext::Ptr render = factory->createContext(map->surface);
    applyKey(*render, key);
    // Entry 0 stands for the blank and is never rendered: its area stays transparent.
    for (std::size_t i = 1; i < kGlyphCount; ++i) {
        const GlyphHelper& g = map->glyphs[i];
        if (g.c == 0)
            continue;
        // Shifts the start so that the ink's top left corner lands on the glyph's place. For the
        // place (10, 20) with bearings 1 and -9 the text starts at (9, 29), and the ink begins at
        // 9 + 1 = 10 and 29 - 9 = 20.
        const Point2D start(g.x - g.xBearing, g.y - g.yBearing);
        const std::string text(1, static_cast<char>(g.c));
        // The stroke comes first, so the fill is painted over the part of it that lies inside the
        // outline.
        if (render->getStrokeWidth() > 0.0) {
            render->moveTo(start);
            render->textPath(text);
            render->stroke();
        }
        render->moveTo(start);
        render->textPath(text);
        render->fill();
    }
    return map;
}

FontCache::GlyphMapKey FontCache::keyOf(IDrawContext& context)
{
    GlyphMapKey key;
    key.strokeWidth = context.getStrokeWidth();
    key.font = context.getCurrentFont();
    key.fillColor = context.getFillColor();
    key.strokeColor = context.getStrokeColor();
    return key;
}

// Characters outside the map show as "?", index 31. The unsigned parameter keeps bytes above 127
// from turning negative, and the signed difference lets control characters come out below 0 and be
// caught.
std::size_t FontCache::glyphIndex(unsigned char byte)
{
    const int index = static_cast<int>(byte) - 32;
    return index < 0 || index >= static_cast<int>(kGlyphCount) ? std::size_t{'?' - 32} : static_cast<std::size_t>(index);
}

// Visits each glyph that has ink, with the top left corner of that ink. The pen is the top of the
// line and not the baseline: with an ascent of 9, a glyph with bearing -9 starts at the pen's
// height and one with -6 starts 3 lower. Drawing and ink measuring both use this walk, so their
// positions agree.
template <class Visit>
void FontCache::forEachPicture(const GlyphMap& map, const std::string& text, Point2D pen, Visit&& visit)
{
    for (const char byte : text) {
        const std::size_t index = glyphIndex(static_cast<unsigned char>(byte));
        const GlyphHelper& g = map.glyphs[index];
        if (index != 0 && g.c != 0)
            visit(g, Point2D(pen.x + g.xBearing, pen.y + map.ascent + g.yBearing));
        // Blanks and glyphs without a picture advance the pen too.
        pen.x += g.width;
    }
}

// The address of the map stands for the style. The picture holds the map, so that address cannot
// be reused while the picture is filed. A map that was evicted and built again has a new address,
// and older pictures no longer match it.
std::size_t FontCache::TextPictureKeyHash::operator()(const TextPicture* picture) const
{
    std::size_t seed = std::hash<const void*>()(picture->map.get());
    boost::hash_combine(seed, picture->text);
    for (const double value : picture->placement.linear)
        boost::hash_combine(seed, value);
    boost::hash_combine(seed, picture->placement.fractionX);
    boost::hash_combine(seed, picture->placement.fractionY);
    return seed;
}

bool FontCache::TextPictureKeyEqual::operator()(const TextPicture* a, const TextPicture* b) const
{
    return a->map == b->map && a->text == b->text && a->placement.sameDrawing(b->placement);
}

// True means that nothing is left to draw: the text was painted, has no ink or lies outside the
// clip. False asks the caller to draw glyph by glyph. The ink box is worked out relative to the
// pen, so the same text at another place can use the same picture.
bool FontCache::paintTextPicture(const IDrawContext::Ptr& context, const std::shared_ptr<const GlyphMap>& map,
                                 const std::string& text)
{
    // Any label at any zoom; a longer text is drawn glyph by glyph.
    constexpr double kMostPixels = 1 << 18;
    const Point2D pen = context->getCurrentPoint();
    // The ink from the pen on: the picture's box.
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    forEachPicture(*map, text, Point2D(0, 0), [&](const GlyphHelper& g, const Point2D& at) {
        x0 = std::min<double>(x0, at.x), y0 = std::min<double>(y0, at.y);
        x1 = std::max<double>(x1, at.x + g.width), y1 = std::max<double>(y1, at.y + g.height);
    });
    // Written in negated form so that the untouched infinite start values, left by a text of
    // blanks, also end here.
    if (!(x1 > x0) || !(y1 > y0))
        return true;  // no ink
    const Rectangle ink(x0, y0, x1 - x0, y1 - y0);
    // A text that lies wholly outside the clip changes no pixel (a label redrawn for a change of
    // another text beside it).
    if (!meetsClip(context->clipExtents(), Rectangle(pen + ink.getOrigin(), ink.getWidth(), ink.getHeight())))
        return true;
    // Serves as the search key first and becomes the stored picture later. The index compares what
    // its pointers refer to, so a local object can be looked up.
    TextPicture wanted{map, text, {}, {}, 0};
    if (!placeOnDevice(*context, pen, ink, kMostPixels, wanted.placement))
        return false;
    // Kept apart because wanted is moved away when it is filed, and because a picture found in the
    // cache is painted at the placement of this call, not at the one it was filed with.
    const DevicePlacement placement = wanted.placement;
    auto found = m_textPictureIndex.find(&wanted);
    if (found != m_textPictureIndex.end()) {
        // Brings the hit to the front, where the final paint takes it from. List nodes keep their
        // address, so the pointers in the index stay valid.
        m_textPictures.splice(m_textPictures.begin(), m_textPictures, found->second);
    } else {
        const auto image = getTavikFactory()->createImageSurface(wanted.placement.width, wanted.placement.height);
        const auto drawing = pictureContext(image, wanted.placement);
        if (!drawing)
            return false;
        const auto glyphs = getTavikFactory()->createContext(map->surface);
        // Composed from the origin; the picture's context carries the placement, and the glyph
        // pictures come from the map's surface.
        forEachPicture(*map, text, Point2D(0, 0), [&](const GlyphHelper& g, const Point2D& at) {
            glyphs->copyAreaTo(drawing, Rectangle(g.x, g.y, g.width, g.height), at);
        });
        ++m_textPicturesDrawn;
        if (m_textPictures.size() >= kMaxTextPictures) {
            PictureBudget::release(m_textPictures.back().bytes);
            // Before the node is destroyed, because the index reads the picture to hash and
            // compare it.
            m_textPictureIndex.erase(&m_textPictures.back());
            m_textPictures.pop_back();
        }
        // Four bytes a pixel: 200 by 20 takes 16000. Widening before the product keeps it out of
        // 32-bit arithmetic.
        const std::size_t bytes = std::size_t(placement.width) * std::size_t(placement.height) * 4;
        if (!PictureBudget::reserve(bytes)) {
            // Past the budget: painted once, not kept.
            paintOnDevice(context, image, placement);
            return true;
        }
        wanted.image = image;
        wanted.bytes = bytes;
        m_textPictures.push_front(std::move(wanted));
        // The index must point at the list's own element; the address of the local object would
        // dangle after the return.
        m_textPictureIndex.emplace(&m_textPictures.front(), m_textPictures.begin());
    }
    paintOnDevice(context, m_textPictures.front().image, placement);
    return true;
}

void FontCache::drawText(const IDrawContext::Ptr& context, const std::string& text)
{
    context->save();
    try {
        // Holding the map here keeps it alive for the whole drawing.
        const std::shared_ptr<const GlyphMap> map = getGlyphMap(keyOf(*context));
        if (!paintTextPicture(context, map, text)) {
            IDrawContext::Ptr glyphs;
            const Rectangle clip = context->clipExtents();
            forEachPicture(*map, text, context->getCurrentPoint(), [&](const GlyphHelper& g, const Point2D& at) {
                if (!meetsClip(clip, Rectangle(at, g.width, g.height)))
                    return;
                // The source context is made at the first glyph that meets the clip, so a text
                // with no such glyph creates none.
                if (!glyphs)
                    glyphs = getTavikFactory()->createContext(map->surface);
                glyphs->copyAreaTo(context, Rectangle(g.x, g.y, g.width, g.height), at);
            });
        }
    } catch (...) {
        // The caller's state comes back on every path; a failing restore must not hide the cause.
        try {
            context->restore();
        } catch (...) {
        }
        throw;
    }
    context->restore();
}

// Sums the glyph widths and takes the greatest glyph height, with the box starting at the current
// point: glyphs of 7 by 9 and 5 by 12 give 12 by 12. Bearings do not count, and a blank counts
// with the size of "o".
Rectangle FontCache::getTextBounds(const IDrawContext::Ptr& context, const std::string& text)
{
    const std::shared_ptr<const GlyphMap> map = getGlyphMap(keyOf(*context));
    double width = 0.0;
    double height = 0.0;
    for (const char byte : text) {
        const GlyphHelper& g = map->glyphs[glyphIndex(static_cast<unsigned char>(byte))];
        width += g.width;
        height = std::max(height, g.height);
    }
    return Rectangle(context->getCurrentPoint(), width, height);
}

// Encloses the glyph pictures where drawText would put them, so bearings count and blanks at
// either end add nothing, unlike in getTextBounds.
Rectangle FontCache::getInkBounds(const IDrawContext::Ptr& context, const std::string& text)
{
    const std::shared_ptr<const GlyphMap> map = getGlyphMap(keyOf(*context));
    const Point2D start = context->getCurrentPoint();
    double x0 = std::numeric_limits<double>::max(), y0 = x0;
    double x1 = std::numeric_limits<double>::lowest(), y1 = x1;
    forEachPicture(*map, text, start, [&](const GlyphHelper& g, const Point2D& at) {
        x0 = std::min<double>(x0, at.x);
        y0 = std::min<double>(y0, at.y);
        x1 = std::max<double>(x1, at.x + g.width);
        y1 = std::max<double>(y1, at.y + g.height);
    });
    // Still the start values, so no glyph had ink: the answer is an empty box at the pen.
    if (x1 < x0)
        return Rectangle(start, 0.0, 0.0);
    return Rectangle(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace vardun::tavik
