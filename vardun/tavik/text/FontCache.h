#pragma once
// Draws short single-line texts (the labels of the circuit editor) from pre-rendered glyph pictures
// instead of through cairo's text functions, and measures them. For each combination of stroke
// colour, fill colour, stroke width and font that text is drawn with, the characters 32..127 are
// rendered once into one image (a glyph map); drawing a text then copies one rectangle per byte.
// Letters follow each other by their ink widths (no side bearings, no kerning); a blank advances by
// the width of an "o"; a byte outside 32..127 is drawn as "?".
//
// A text drawn again as it was (a label repainted, a value that comes back) is painted from a
// picture of the whole text, made when it was first drawn under the device's scale and fraction of a
// pixel (vardun/tavik/drawing/DevicePicture.h): one copy instead of one per byte, and the same pixels
// at every paint of it.
//
// Window thread only: nothing is locked. The cache keeps at most kMaxGlyphMaps maps and
// kMaxTextPictures pictures and drops the one used least recently when a new one is needed; kept
// pictures count against the PictureBudget, and past it a text is painted from a picture not kept.

#include "vardun/tavik/drawing/ColorRGBA.h"
#include "vardun/tavik/drawing/DevicePicture.h"
#include "vardun/tavik/drawing/Font.h"
#include "vardun/tavik/drawing/IDrawContext.h"
#include "vardun/tavik/drawing/IImageSurface.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace vardun::tavik {

/// One glyph of a glyph map: where its picture lies in the map's image and its ink extents.
struct GlyphHelper {
    unsigned char c = 0;  ///< 0: the glyph has no picture (an empty ink box)
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    double xBearing = 0.0;
    double yBearing = 0.0;
};

class FontCache {
public:
    static constexpr std::size_t kMaxGlyphMaps = 64;
    static constexpr std::size_t kGlyphCount = 96;
    static constexpr std::size_t kMaxTextPictures = 256;
    /// Glyph rows of a map's image are at most this wide.
    static constexpr double kGlyphMapWidth = 800.0;
    /// Room around every glyph picture of a map, so that the rectangle copied for one glyph never
    /// picks up the anti-aliased edge of its neighbour.
    static constexpr double kGlyphGap = 2.0;

    struct GlyphMapKey {
        ColorRGBA strokeColor;
        ColorRGBA fillColor;
        double strokeWidth = 0.0;
        Font font;

        bool operator==(const GlyphMapKey& o) const
        {
            return strokeColor == o.strokeColor && fillColor == o.fillColor && strokeWidth == o.strokeWidth &&
                   Font::equal(font, o.font);
        }
    };

    struct GlyphMapKeyHash {
        std::size_t operator()(const GlyphMapKey& key) const;
    };

    struct GlyphMap {
        IImageSurface::Ptr surface;
        /// Entry i stands for the character 32 + i; entry 0, the blank, is measured as "o".
        std::array<GlyphHelper, kGlyphCount> glyphs{};
        /// The largest height of a glyph above the baseline.
        double ascent = 0.0;
    };

    /// The process-wide cache; std::logic_error "Dead Reference Detected" after its destruction.
    ~FontCache();
    static FontCache& instance();

    /// The map of the key, built on first use. A failure to build raises (IllegalStateException
    /// "creating fontmap failed." when no glyph has ink, or the drawing error) and leaves nothing
    /// under the key, so a later call tries again.
    std::shared_ptr<const GlyphMap> getGlyphMap(const GlyphMapKey& key);
    /// Draws the text with the context's current paints, stroke width and font, the top of the line
    /// at the current point ((0, 0) without one). The context's state and path are left as they were.
    void drawText(const IDrawContext::Ptr& context, const std::string& text);
    /// Origin the current point, width the sum of the glyph widths, height the tallest glyph.
    Rectangle getTextBounds(const IDrawContext::Ptr& context, const std::string& text);
    /// The box around every glyph picture drawText would copy for the text at the current point
    /// (user coordinates); empty at the current point for a text without ink. A picture landing
    /// between pixels blends into the pixels its box touches, and no further.
    Rectangle getInkBounds(const IDrawContext::Ptr& context, const std::string& text);

    std::size_t size() const { return m_maps.size(); }
    /// How many pictures of texts were drawn (for tests and benches).
    std::uint64_t textPicturesDrawn() const { return m_textPicturesDrawn; }

private:
    struct Entry {
        std::shared_ptr<const GlyphMap> map;
        std::list<GlyphMapKey>::iterator age;
    };

    static GlyphMapKey keyOf(IDrawContext& context);
    static std::shared_ptr<GlyphMap> buildGlyphMap(const GlyphMapKey& key);
    static std::size_t glyphIndex(unsigned char byte);
    /// Calls visit(glyph, place) for each glyph of `text` that has a picture, with where its
    /// picture goes when the pen starts at `pen`; the blank only advances the pen.
    template <class Visit>
    static void forEachPicture(const GlyphMap& map, const std::string& text, Point2D pen, Visit&& visit);

    /// Paints the text from its picture (drawn first when there is none); false when the context's
    /// transformation leaves no picture to use.
    bool paintTextPicture(const IDrawContext::Ptr& context, const std::shared_ptr<const GlyphMap>& map,
                          const std::string& text);

    std::unordered_map<GlyphMapKey, Entry, GlyphMapKeyHash> m_maps;
    std::list<GlyphMapKey> m_ages;  ///< most recently used first

    /// A text's picture; the map it was drawn from stays with it, so that its address names it.
    struct TextPicture {
        std::shared_ptr<const GlyphMap> map;
        std::string text;
        DevicePlacement placement;
        IImageSurface::Ptr image;
        std::size_t bytes = 0;  ///< of the PictureBudget
    };
    struct TextPictureKeyHash {
        std::size_t operator()(const TextPicture* picture) const;
    };
    struct TextPictureKeyEqual {
        bool operator()(const TextPicture* a, const TextPicture* b) const;
    };
    std::list<TextPicture> m_textPictures;  ///< most recently used first
    std::unordered_map<const TextPicture*, std::list<TextPicture>::iterator, TextPictureKeyHash, TextPictureKeyEqual>
        m_textPictureIndex;
    std::uint64_t m_textPicturesDrawn = 0;
};

}  // namespace vardun::tavik
