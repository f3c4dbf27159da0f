/*
 * Turns drawing calls into strings that a test can compare as one list, in call order. Each
 * override pushes its entry to the inherited calls list before it runs the Graphics
 * implementation. The qualified call bypasses virtual dispatch, so the override does not enter
 * itself again. Numbers and enums share one text format, which the expected strings depend on.
 */
#pragma once
// A draw context for the scene-graph tests: besides the path and state calls of the drawing tests'
// recording context it writes down the style setters and the paint calls, and passes every call on
// to a real cairo context.

#include "drawing/RecordingContext.h"
#include "vardun/tavik/svg/style/Style.h"
#include "vardun/tavik/svg/style/StyleDeclarations.h"

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>

namespace scenegraph_test {

/// A style with only the declared members set.
inline vardun::tavik::svg::Style::Ptr styleOf(const std::string& text)
{
    // Starts from an empty Style and reads with operator>>, because Style::fromString also sets
    // font defaults (arial, 11, normal). With those, a styled element would hide the font size of
    // its ancestors.
    auto style = std::make_shared<vardun::tavik::svg::Style>();
    std::istringstream in(text);
    in >> *style;
    return style;
}

class StyleRecordingContext : public drawing_test::RecordingContext {
public:
    using RecordingContext::RecordingContext;
    using IPattern = vardun::tavik::IPattern;
    using Dash = vardun::tavik::Dash;
    using Font = vardun::tavik::Font;

    static std::shared_ptr<StyleRecordingContext> onImage(int width = 100, int height = 100)
    {
        // The inherited constructor takes the context. Only that member of the makeImage result is
        // handed on.
        return std::make_shared<StyleRecordingContext>(drawing_test::makeImage(width, height).context);
    }

    void setStrokePattern(const IPattern::Ptr& p) override
    {
        // The entry shows the opacity carried by the paint, not its colour: a half-transparent red
        // gives setStrokePattern(0.5). A null pattern is written as null.
        calls.push_back("setStrokePattern(" + opacity(p) + ")");
        Graphics::setStrokePattern(p);
    }
    void setFillPattern(const IPattern::Ptr& p) override
    {
        calls.push_back("setFillPattern(" + opacity(p) + ")");
        Graphics::setFillPattern(p);
    }
    void setStrokeWidth(Coordinate w) override { calls.push_back("setStrokeWidth(" + text(w) + ")"); Graphics::setStrokeWidth(w); }
    // Only the name is recorded here, as in transform and appendPath, so the dash lengths cannot
    // be checked through calls.
    void setDash(const Dash::Ptr& d) override { calls.push_back("setDash"); Graphics::setDash(d); }
    void setFontFace(const std::string& f) override { calls.push_back("setFontFace(" + f + ")"); Graphics::setFontFace(f); }
    void setFontSize(Coordinate s) override { calls.push_back("setFontSize(" + text(s) + ")"); Graphics::setFontSize(s); }
    void setFontSlant(Font::Slant s) override { calls.push_back("setFontSlant(" + text(s) + ")"); Graphics::setFontSlant(s); }
    void setFontWeight(Font::Weight w) override { calls.push_back("setFontWeight(" + text(w) + ")"); Graphics::setFontWeight(w); }
    void setLineCap(LineCapStyle c) override { calls.push_back("setLineCap(" + text(c) + ")"); Graphics::setLineCap(c); }
    void setMiterLimit(double m) override { calls.push_back("setMiterLimit(" + text(m) + ")"); Graphics::setMiterLimit(m); }
    void setLineJoin(LineJoin j) override { calls.push_back("setLineJoin(" + text(j) + ")"); Graphics::setLineJoin(j); }
    void transform(const vardun::math::Matrix& m) override { calls.push_back("transform"); Graphics::transform(m); }
    void rect(const vardun::tavik::Rectangle& r) override
    {
        // The values are joined by commas without spaces: x 1, y 2, width 3 and height 4 give
        // rect(1,2,3,4).
        calls.push_back("rect(" + text(r.getX()) + "," + text(r.getY()) + "," + text(r.getWidth()) + "," +
                        text(r.getHeight()) + ")");
        Graphics::rect(r);
    }
    void appendPath(const vardun::tavik::Path::Ptr& p) override { calls.push_back("appendPath"); Graphics::appendPath(p); }
    void textPath(const std::string& t) override { calls.push_back("textPath(" + t + ")"); Graphics::textPath(t); }

private:
    template <typename T>
    static std::string text(T value)
    {
        std::ostringstream out;
        // A scoped enum has no stream operator, so its number is written: LineJoin::BEVEL appears
        // as 2. The choice has to be made at compile time, since the other branch would not
        // compile for such a type. Other values use the stream's default of six significant
        // digits, so 0.3 stays 0.3.
        if constexpr (std::is_enum_v<T>)
            out << static_cast<std::int32_t>(value);
        else
            out << value;
        return out.str();
    }
    static std::string opacity(const IPattern::Ptr& p) { return p ? text(p->getOpacity()) : "null"; }
};

}  // namespace scenegraph_test
