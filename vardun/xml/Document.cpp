#include "vardun/xml/Document.h"

#include "vardun/com/files/FileSystem.h"
#include "vardun/xml/XmlException.h"

#include <tinyxml.h>

#include <sstream>

namespace vardun::xml {

namespace {

std::string errorDetails(const TiXmlDocument& document)
{
    std::ostringstream out;
    const std::string file = document.Value();
    out << "\nDescription: " << document.ErrorDesc() << "\nFile: " << (file.empty() ? "<unnamed-file>" : file)
        << "\nLine: " << document.ErrorRow() << "\nColumn: " << document.ErrorCol();
    return out.str();
}

// Line ends as the parser's own file loader leaves them: "\r\n" and a lone "\r" become "\n".
std::string normaliseLineEnds(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            result += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

bool startsWith(const std::string& text, std::size_t at, const char* prefix)
{
    return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Index just past the first occurrence of the terminator at or after from; npos when there is none.
std::size_t skipPast(const std::string& text, std::size_t from, const char* terminator)
{
    const std::size_t at = text.find(terminator, from);
    return at == std::string::npos ? at : at + std::char_traits<char>::length(terminator);
}

}  // namespace

Document::Document() : m_document(std::make_unique<TiXmlDocument>()) {}

Document::~Document() = default;

int Document::measureNesting(const std::string& text, int limit)
{
    int depth = 0;
    int deepest = 0;
    std::size_t i = 0;
    while (i < text.size() && deepest <= limit) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (startsWith(text, i, "<!--")) {
            i = skipPast(text, i + 4, "-->");
        } else if (startsWith(text, i, "<![CDATA[")) {
            i = skipPast(text, i + 9, "]]>");
        } else if (startsWith(text, i, "<!") || startsWith(text, i, "<?")) {
            i = skipPast(text, i + 2, ">");
        } else {
            // A start or end tag: its end is the first '>' outside a quoted value. The parser accepts
            // quotes only around values, so a quote anywhere in a tag opens one.
            const bool endTag = startsWith(text, i, "</");
            char quote = 0;
            char last = 0;
            std::size_t j = i + 1;
            for (; j < text.size(); ++j) {
                const char c = text[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
                if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                    last = c;
            }
            if (endTag) {
                // Never below zero: a stray end tag stops the parser, it cannot hide later openings.
                depth = depth > 0 ? depth - 1 : 0;
            } else if (!(j < text.size() && last == '/')) {
                ++depth;
                deepest = std::max(deepest, depth);
            } else {
                deepest = std::max(deepest, depth + 1);
            }
            i = j < text.size() ? j + 1 : std::string::npos;
        }
        if (i == std::string::npos)
            break;
    }
    return deepest;
}

void Document::parseChecked(const std::string& text, const std::string& failurePrefix)
{
    if (measureNesting(text, kMaxNesting) > kMaxNesting) {
        const std::string file = m_document->Value();
        throw XmlException(failurePrefix + "\nDescription: elements nested deeper than " +
                           std::to_string(kMaxNesting) + " levels\nFile: " +
                           (file.empty() ? "<unnamed-file>" : file));
    }
    m_document->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (m_document->Error())
        throw XmlException(failurePrefix + errorDetails(*m_document));
}

void Document::loadFile(const std::string& fileName)
{
    m_document = std::make_unique<TiXmlDocument>(fileName);
    const std::string prefix = "Couldn't load " + fileName;
    // Only a regular file, read to a bound: a FIFO or a device is a file that cannot be opened.
    const auto text = vardun::com::readRegularFile(fileName, vardun::com::kMaxStyleFileBytes);
    if (!text)
        throw XmlException(prefix + "\nDescription: Failed to open file\nFile: " + fileName);
    parseChecked(normaliseLineEnds(*text), prefix);
}

void Document::parse(const std::string& text)
{
    m_document = std::make_unique<TiXmlDocument>();
    parseChecked(text, "Error parsing xml.");
}

Element Document::getFirstChildElement() const
{
    const TiXmlElement* element = m_document->FirstChildElement();
    if (!element)
        throw XmlException("No child element found in the document.");
    return Element(element);
}

}  // namespace vardun::xml
