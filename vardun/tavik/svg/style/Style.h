#pragma once
// The presentation style of one drawable thing: stroke and fill paints with their opacities, stroke
// width, dash, line cap and join, miter limit and the four font members. Every member may be not set
// (+infinity for numbers, -1 for enumerations, an empty pointer, the not-set font's family), so
// styles can be layered with add (own values win) and pushed into a draw context with intoContext.
// A plain copyable value: copies share the two paints and the dash.

#include "vardun/tavik/drawing/Dash.h"
#include "vardun/tavik/drawing/Font.h"
#include "vardun/tavik/drawing/IDrawContext.h"
#include "vardun/tavik/drawing/IPattern.h"
#include "vardun/tavik/geometry/Coordinate.h"

#include <memory>
#include <string>

namespace vardun::tavik::svg {

class Style {
public:
    using Ptr = std::shared_ptr<Style>;

    /// The paint of "none": a paint with no data, which a draw context does not keep, so it neither
    /// fills nor strokes.
    class NonePattern : public IPattern {
    public:
        void setOpacity(double) override {}
        double getOpacity() override { return 0.0; }
        void setMatrix(const math::Matrix&) override {}
        /// Nine entries +infinity.
        math::Matrix getMatrix() override;
        void setExtend(Extend) override {}
        Extend getExtend() override { return Extend::NONE; }
        ColorRGBA getColor() override { return ColorRGBA::NONE_COLOR; }
        Rectangle getBounds() override { return Rectangle(); }
    };

    /// Every member not set.
    Style() = default;

    /// Fill opaque black, stroke width 1, font arial 11 normal, both opacities 1; the rest not set.
    static const Style DEFAULT_STYLE;
    /// A shared style with every member not set, made on first call.
    static const Ptr& getNullStyle();
    /// A new style whose only set members are the font (arial, 11, normal, normal), then the text's
    /// declarations applied.
    static Style fromString(const std::string& text);

    Coordinate getStrokeWidth() const { return m_strokeWidth; }
    Style& setStrokeWidth(Coordinate width) { m_strokeWidth = width; return *this; }
    IDrawContext::LineCapStyle getLineCap() const { return m_lineCap; }
    Style& setLineCap(IDrawContext::LineCapStyle cap) { m_lineCap = cap; return *this; }
    IDrawContext::LineJoin getLineJoin() const { return m_lineJoin; }
    Style& setLineJoin(IDrawContext::LineJoin join) { m_lineJoin = join; return *this; }
    double getMiterLimit() const { return m_miterLimit; }
    Style& setMiterLimit(double limit) { m_miterLimit = limit; return *this; }
    const std::string& getFontFamily() const { return m_fontFamily; }
    Style& setFontFamily(const std::string& family) { m_fontFamily = family; return *this; }
    Coordinate getFontSize() const { return m_fontSize; }
    Style& setFontSize(Coordinate size) { m_fontSize = size; return *this; }
    Font::Slant getFontSlant() const { return m_fontSlant; }
    Style& setFontSlant(Font::Slant slant) { m_fontSlant = slant; return *this; }
    Font::Weight getFontWeight() const { return m_fontWeight; }
    Style& setFontWeight(Font::Weight weight) { m_fontWeight = weight; return *this; }
    Coordinate getFillOpacity() const { return m_fillOpacity; }
    Style& setFillOpacity(Coordinate opacity) { m_fillOpacity = opacity; return *this; }
    Coordinate getStrokeOpacity() const { return m_strokeOpacity; }
    Style& setStrokeOpacity(Coordinate opacity) { m_strokeOpacity = opacity; return *this; }
    IPattern::Ptr getStrokePattern() const { return m_strokePattern; }
    Style& setStrokePattern(IPattern::Ptr pattern) { m_strokePattern = std::move(pattern); return *this; }
    IPattern::Ptr getFillPattern() const { return m_fillPattern; }
    Style& setFillPattern(IPattern::Ptr pattern) { m_fillPattern = std::move(pattern); return *this; }
    /// The dash, empty when not set.
    Dash::Ptr getDash() const { return m_dash; }
    Style& setDash(Dash::Ptr dash) { m_dash = std::move(dash); return *this; }

    Font getFont() const { return Font(m_fontFamily, m_fontSize, m_fontSlant, m_fontWeight); }
    Style& setFont(const Font& font);

    /// NONE_COLOR gives a new NonePattern; every other colour a solid paint of the drawing factory.
    Style& setFillColor(const ColorRGBA& color);
    Style& setStrokeColor(const ColorRGBA& color);

    /// Writes the set members into the context: stroke paint (with its opacity), fill paint (with
    /// its opacity), stroke width, dash, font family, size, slant, weight, line cap, miter limit,
    /// line join, in that order. Opacities go into the paint objects, which styles may share.
    void intoContext(const IDrawContext::Ptr& context) const;
    /// Fills every member that is not set here from the other style; set members never change.
    Style& add(const Style& other);
    /// "stroke: ...; stroke-width: ...; ... font-style: ...;" with "none" for members not set.
    std::string toString() const;

private:
    Coordinate m_strokeWidth = NONE;
    IDrawContext::LineCapStyle m_lineCap = static_cast<IDrawContext::LineCapStyle>(-1);
    IPattern::Ptr m_strokePattern;
    IPattern::Ptr m_fillPattern;
    std::string m_fontFamily = Font::UNDEFINED_FAMILY;
    Coordinate m_fontSize = NONE;
    Font::Slant m_fontSlant = Font::Slant::NONE;
    Font::Weight m_fontWeight = Font::Weight::NONE;
    Coordinate m_fillOpacity = NONE;
    Coordinate m_strokeOpacity = NONE;
    Dash::Ptr m_dash;
    double m_miterLimit = NONE;
    IDrawContext::LineJoin m_lineJoin = static_cast<IDrawContext::LineJoin>(-1);
};

}  // namespace vardun::tavik::svg
