#include "processing/model/ObjectAddress.h"

#include <charconv>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/regex.hpp>

namespace kel::processing {

namespace {

// The address grammar, as a leftmost-first backtracking search would read it:
//
//   kel\.(N)\.(N)\.(N)(?:\(B(D)B,B(D)B\)|\(B'(.*?)'B\))*(?=\z|[\n\f\r])
//
// with N = [A-Za-z0-9-]+, B = blanks, D = [0-9]+ and "." matching line breaks too. A backtracking
// regex engine needs time exponential in the number of argument groups on text such as
// "kel.a.b.c('x')('x')...('x') " (Boost.Regex gives up after about twenty groups), so the scanner
// below decides once per position whether the group sequence can still reach a valid end and then
// follows the same path the backtracking search would take: names and blanks are greedy and never
// give back (what follows them cannot start with their own characters), the repetition tries one
// more group before stopping, the count pair before the argument, and the argument the shortest
// closing quote first.

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isLineBreak(char c) { return c == '\n' || c == '\f' || c == '\r'; }
// The characters that a backslash escapes inside an argument.
bool isEscaped(char c) { return c == '\\' || c == '\'' || c == '(' || c == ')'; }

constexpr std::size_t kNone = std::string_view::npos;

class AddressScanner {
public:
    explicit AddressScanner(std::string_view text) : m_text(text), m_size(text.size())
    {
        m_afterBlanks.resize(m_size + 1);
        m_afterDigits.resize(m_size + 1);
        m_afterBlanks[m_size] = m_size;
        m_afterDigits[m_size] = m_size;
        for (std::size_t i = m_size; i-- > 0;) {
            m_afterBlanks[i] = isBlank(m_text[i]) ? m_afterBlanks[i + 1] : i;
            m_afterDigits[i] = isDigit(m_text[i]) ? m_afterDigits[i + 1] : i;
        }
        computeFinish();
    }

    bool parse(ObjectAddress& address) const
    {
        for (std::size_t start = m_text.find("kel."); start != kNone; start = m_text.find("kel.", start + 1)) {
            std::size_t p = start + 4;
            const std::size_t domainEnd = nameEnd(p);
            if (domainEnd == p || domainEnd >= m_size || m_text[domainEnd] != '.')
                continue;
            const std::size_t groupEnd = nameEnd(domainEnd + 1);
            if (groupEnd == domainEnd + 1 || groupEnd >= m_size || m_text[groupEnd] != '.')
                continue;
            const std::size_t typeEnd = nameEnd(groupEnd + 1);
            if (typeEnd == groupEnd + 1 || !m_finish[typeEnd])
                continue;
            address.domain.assign(m_text.substr(p, domainEnd - p));
            address.group.assign(m_text.substr(domainEnd + 1, groupEnd - domainEnd - 1));
            address.type.assign(m_text.substr(groupEnd + 1, typeEnd - groupEnd - 1));
            readGroups(typeEnd, address);
            return true;
        }
        return false;
    }

private:
    struct CountPair {
        std::string_view inputs;
        std::string_view outputs;
        std::size_t end = kNone;
    };

    std::size_t nameEnd(std::size_t p) const
    {
        while (p < m_size && isNameChar(m_text[p]))
            ++p;
        return p;
    }

    bool endsAt(std::size_t p) const { return p == m_size || isLineBreak(m_text[p]); }

    // "(" B D B "," B D B ")" at p.
    CountPair countPairAt(std::size_t p) const
    {
        CountPair pair;
        if (p >= m_size || m_text[p] != '(')
            return pair;
        std::size_t i = m_afterBlanks[p + 1];
        std::size_t digitsEnd = m_afterDigits[i];
        if (digitsEnd == i)
            return pair;
        pair.inputs = m_text.substr(i, digitsEnd - i);
        i = m_afterBlanks[digitsEnd];
        if (i >= m_size || m_text[i] != ',')
            return pair;
        i = m_afterBlanks[i + 1];
        digitsEnd = m_afterDigits[i];
        if (digitsEnd == i)
            return pair;
        pair.outputs = m_text.substr(i, digitsEnd - i);
        i = m_afterBlanks[digitsEnd];
        if (i >= m_size || m_text[i] != ')')
            return pair;
        pair.end = i + 1;
        return pair;
    }

    // Index of the opening quote of an argument group starting at p, or kNone.
    std::size_t argumentOpenAt(std::size_t p) const
    {
        if (p >= m_size || m_text[p] != '(')
            return kNone;
        const std::size_t quote = m_afterBlanks[p + 1];
        return quote < m_size && m_text[quote] == '\'' ? quote : kNone;
    }

    // For a quote at k: the position after "'" B ")", or kNone.
    std::size_t closeEnd(std::size_t k) const
    {
        const std::size_t i = m_afterBlanks[k + 1];
        return i < m_size && m_text[i] == ')' ? i + 1 : kNone;
    }

    // Backwards over the text: m_finish[p] tells whether "(group)* end" matches from p, and
    // m_firstClose[k] is the first quote at or after k that can close an argument so that the
    // rest still matches. Everything a position depends on lies after it.
    void computeFinish()
    {
        m_finish.assign(m_size + 1, 0);
        m_firstClose.assign(m_size + 2, kNone);
        for (std::size_t p = m_size + 1; p-- > 0;) {
            if (p < m_size) {
                m_firstClose[p] = m_firstClose[p + 1];
                if (m_text[p] == '\'') {
                    const std::size_t end = closeEnd(p);
                    if (end != kNone && m_finish[end])
                        m_firstClose[p] = p;
                }
            }
            const CountPair pair = countPairAt(p);
            const std::size_t open = argumentOpenAt(p);
            m_finish[p] = (pair.end != kNone && m_finish[pair.end]) ||
                          (open != kNone && m_firstClose[open + 1] != kNone) || endsAt(p);
        }
    }

    void readGroups(std::size_t p, ObjectAddress& address) const
    {
        std::string_view inputs;
        std::string_view outputs;
        std::string_view argument;
        for (;;) {
            const CountPair pair = countPairAt(p);
            if (pair.end != kNone && m_finish[pair.end]) {
                inputs = pair.inputs;
                outputs = pair.outputs;
                p = pair.end;
                continue;
            }
            const std::size_t open = argumentOpenAt(p);
            if (open != kNone && m_firstClose[open + 1] != kNone) {
                const std::size_t close = m_firstClose[open + 1];
                argument = m_text.substr(open + 1, close - open - 1);
                p = closeEnd(close);
                continue;
            }
            break;
        }
        // A count that does not fit 32 bits stops the reading there: it and the ones after it stay -1.
        std::int32_t value = 0;
        if (!inputs.empty() && std::from_chars(inputs.data(), inputs.data() + inputs.size(), value).ec == std::errc()) {
            address.inputs = value;
            if (std::from_chars(outputs.data(), outputs.data() + outputs.size(), value).ec == std::errc())
                address.outputs = value;
        }
        address.argument = unescapeArgument(argument);
    }

    // A backslash escapes only a backslash, a quote or a parenthesis; before anything else it is a
    // plain character, so locations written without escapes (C:\plugins\x.so) read unchanged.
    static std::string unescapeArgument(std::string_view text)
    {
        std::string result;
        result.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size() && isEscaped(text[i + 1]))
                ++i;
            result += text[i];
        }
        return result;
    }

    std::string_view m_text;
    std::size_t m_size;
    std::vector<std::size_t> m_afterBlanks;
    std::vector<std::size_t> m_afterDigits;
    std::vector<char> m_finish;
    std::vector<std::size_t> m_firstClose;
};

void writeArgument(std::ostream& out, const std::string& argument)
{
    for (std::size_t i = 0; i < argument.size(); ++i) {
        const char c = argument[i];
        if (c == '\'' || c == '(' || c == ')')
            out << '\\';
        else if (c == '\\' && i + 1 < argument.size() && isEscaped(argument[i + 1]))
            out << '\\';
        out << c;
    }
}

bool isUndefined(const ObjectAddress& a)
{
    return a.domain.empty() && a.group.empty() && a.type.empty() && a.inputs == -1 && a.outputs == -1 &&
           a.argument.empty();
}

// Text up to its first NUL: what a C string of it would hold.
std::string_view upToNul(const std::string& text)
{
    return std::string_view(text.data(), std::min(text.size(), text.find('\0')));
}

}  // namespace

const ObjectAddress ObjectAddress::UNDEFINED{};

ObjectAddress::ObjectAddress(const std::string& text)
{
    if (text.empty())
        return;
    const AddressScanner scanner(upToNul(text));
    if (!scanner.parse(*this))
        *this = ObjectAddress();
}

std::string ObjectAddress::toString() const
{
    std::ostringstream out;
    out << *this;
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const ObjectAddress& address)
{
    if (isUndefined(address))
        return out;
    out << "kel." << address.domain << '.' << address.group << '.' << address.type;
    if (!address.argument.empty()) {
        out << "('";
        writeArgument(out, address.argument);
        out << "')";
    } else if (address.inputs >= 0 || address.outputs >= 0) {
        // Through to_string: the stream's locale must not group digits.
        out << '(' << std::to_string(address.inputs) << ", " << std::to_string(address.outputs) << ')';
    }
    return out;
}

std::string makePluginLocation(const std::string& location, const std::string& id)
{
    return id.empty() ? location : location + "@" + id;
}

std::pair<std::string, std::string> splitPluginLocation(const std::string& text)
{
    static const boost::regex pattern("([\\s\\S]+?)@([A-Za-z0-9-]+)(?=\\z|[\\n\\f\\r])");
    const std::string_view view = upToNul(text);
    boost::match_results<std::string_view::const_iterator> match;
    // Anchored at the start: a match further on would also match, with a longer location, from
    // there, and the anchor spares a long text without "@" a quadratic search.
    if (boost::regex_search(view.begin(), view.end(), match, pattern, boost::match_continuous))
        return {match.str(1), match.str(2)};
    return {text, std::string()};
}

std::string pluginNameFromLocation(const std::string& location)
{
    return boost::filesystem::path(location).stem().string();
}

bool folderContains(const boost::filesystem::path& folder, const boost::filesystem::path& path)
{
    if (boost::filesystem::equivalent(folder, path))
        return false;
    for (boost::filesystem::path q = path; !q.empty(); q = q.parent_path()) {
        if (boost::filesystem::equivalent(q, folder))
            return true;
    }
    return false;
}

}  // namespace kel::processing
