/*
 * Regular expressions pick out the numeric part of a text and textToNumber does every conversion,
 * so a text that fits a pattern but is no numeral, such as "1.2.3", ends as 0.
 */
#include "vardun/tavik/svg/ValueParsers.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/regex.hpp>

#include <charconv>

namespace vardun::tavik::svg {

double textToNumber(const std::string& text, double fallback)
{
    double value = 0.0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // from_chars stops at the first character it cannot use, so the end check is what rejects
    // trailing text: "5px" gives the fallback, not 5.
    if (error != std::errc() || end != last)
        return fallback;
    return value;
}

void parseOpacity(const std::string& text, double& target)
{
    if (text.empty())
        return;
    static const boost::regex number("[0-9e.]+");
    static const boost::regex percent("([0-9e.]+)%");
    const std::string t = boost::algorithm::to_lower_copy(boost::algorithm::trim_copy(text));
    boost::smatch match;
    // regex_match needs the whole text to fit, so "-0.5" fits neither pattern and the target stays
    // as it was.
    if (boost::regex_match(t, number))
        target = textToNumber(t, 0.0);
    else if (boost::regex_match(t, match, percent))
        target = textToNumber(match[1].str(), 0.0) / 100.0;
}

void parseLengthNumber(const std::string& text, double& target)
{
    if (text.empty())
        return;
    static const boost::regex length("([0-9e.-]+)([a-z%]*)");
    boost::smatch match;
    // The search takes the first run wherever it stands, so leading blanks do no harm.
    target = boost::regex_search(text, match, length) ? textToNumber(match[1].str(), 0.0) : 0.0;
}

Dash::Ptr parseDashArray(const std::string& text)
{
    if (text.empty())
        return {};
    static const boost::regex token("([a-z0-9e.-]+)");
    const std::string t = boost::algorithm::trim_copy(text);
    auto dash = std::make_shared<Dash>();
    // Commas and blanks lie outside the token pattern and so separate the lengths.
    for (boost::sregex_iterator it(t.begin(), t.end(), token), end; it != end; ++it) {
        double value = 0.0;
        parseLengthNumber((*it)[1].str(), value);
        dash->dashes.push_back(value);
    }
    return dash;
}

}  // namespace vardun::tavik::svg
