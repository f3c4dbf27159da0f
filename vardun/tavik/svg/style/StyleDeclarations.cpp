/*
 * Splits a style string into name and value pairs and applies each through a setter looked up by
 * name. The table maps lower-case names to small functions that parse the value and write one part
 * of the style. Members that the text does not mention keep what they had, so a string can be
 * applied on top of an already filled style.
 */
#include "vardun/tavik/svg/style/StyleDeclarations.h"

#include "vardun/tavik/svg/style/StyleAttributeSetters.h"
#include "vardun/tavik/svg/values/ValueParsers.h"
#include "vardun/tavik/svg/values/ValueStreams.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/regex.hpp>

#include <map>
#include <sstream>

namespace vardun::tavik::svg {

namespace {

// A colour declaration: the paint changes only for a colour that could be read.
template <Style& (Style::*SetColor)(const ColorRGBA&)>
void setPaint(Style& style, const std::string& value)
{
    // The setter is a template argument, so stroke and fill share this reader while each instance
    // still has the signature that the table stores.
    ColorRGBA color(0.0, 0.0, 0.0, 1.0);
    std::istringstream in(value);
    in >> color;
    if (color != ColorRGBA::NULL_COLOR)
        (style.*SetColor)(color);
}

void fillDeclarationTable(std::map<std::string, StyleDeclarationSetter>& table)
{
    table["stroke"] = &setPaint<&Style::setStrokeColor>;
    table["fill"] = &setPaint<&Style::setFillColor>;
    table["stroke-width"] = [](Style& s, const std::string& v) { s.setStrokeWidth(textToNumber(v, 0.0)); };
    table["opacity"] = [](Style& s, const std::string& v) { styleAttributes::setOpacity(s, v); };
    table["stroke-opacity"] = [](Style& s, const std::string& v) { styleAttributes::setStrokeOpacity(s, v); };
    table["fill-opacity"] = [](Style& s, const std::string& v) { styleAttributes::setFillOpacity(s, v); };
    table["stroke-dasharray"] = [](Style& s, const std::string& v) { styleAttributes::setStrokeDasharray(s, v); };
    table["stroke-dashoffset"] = [](Style& s, const std::string& v) {
        double offset = 0.0;
        parseLengthNumber(v, offset);
        // Makes a dash when there is none, so the offset may come before the lengths:
        // "stroke-dashoffset: 3; stroke-dasharray: 5" first stores 3 in an empty dash, and the
        // dasharray setter then carries it over. In the other order the offset is written into the
        // existing dash.
        if (!s.getDash())
            s.setDash(std::make_shared<Dash>());
        s.getDash()->offset = offset;
    };
    table["font-size"] = [](Style& s, const std::string& v) { s.setFontSize(textToNumber(v, 0.0)); };
    table["font-family"] = [](Style& s, const std::string& v) { s.setFontFamily(v); };
    table["font-weight"] = [](Style& s, const std::string& v) {
        s.setFontWeight(readFontWeightKeyword(v));
    };
    table["font-style"] = [](Style& s, const std::string& v) {
        s.setFontSlant(readFontStyleKeyword(v));
    };
    table["stroke-linecap"] = [](Style& s, const std::string& v) {
        s.setLineCap(readLineCapKeyword(v));
    };
    table["stroke-linejoin"] = [](Style& s, const std::string& v) {
        s.setLineJoin(readLineJoinKeyword(v));
    };
    table["stroke-miterlimit"] = [](Style& s, const std::string& v) { s.setMiterLimit(textToNumber(v, 0.0)); };
}

// Filled once, on first use (the initialisation of a local static is guarded); read-only after.
const std::map<std::string, StyleDeclarationSetter>& declarationTable()
{
    static const std::map<std::string, StyleDeclarationSetter> table = [] {
        std::map<std::string, StyleDeclarationSetter> filled;
        fillDeclarationTable(filled);
        return filled;
    }();
    return table;
}

}  // namespace

StyleDeclarationSetter getStyleDeclarationSetter(const std::string& name)
{
    const auto& table = declarationTable();
    // Only the searched name is lowered, so a new key must be added in lower case or it is never
    // found.
    const auto found = table.find(boost::algorithm::to_lower_copy(name));
    return found == table.end() ? StyleDeclarationSetter() : found->second;
}

void parseStyleDeclarations(const std::string& text, Style& style)
{
    if (text.empty())
        return;
    const std::string t = trimmed(text);
    // A value runs up to the first character outside its set, normally the semicolon, which may be
    // absent at the end. Spaces and colons belong to the set, so "fill: red stroke: blue" is a
    // single declaration with the value "red stroke: blue".
    const boost::regex declaration("([a-zA-Z-]+)\\s*:\\s*([a-zA-Z0-9#%.\"':/ ]+)\\s*;{0,1}");
    // The iterator refers to the characters of the trimmed copy, which must outlive the loop.
    for (boost::sregex_iterator it(t.begin(), t.end(), declaration), end; it != end; ++it) {
        // An unknown name yields an empty function, which tests as false.
        if (const StyleDeclarationSetter setter = getStyleDeclarationSetter((*it)[1].str()))
            setter(style, (*it)[2].str());
    }
}

// Lets a style be read like any other streamed value, as Style::fromString does.
std::istream& operator>>(std::istream& in, Style& style)
{
    parseStyleDeclarations(readWords(in), style);
    return in;
}

}  // namespace vardun::tavik::svg
