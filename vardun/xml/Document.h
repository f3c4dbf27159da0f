#pragma once
// A parsed XML document (TinyXML underneath). Loading and parsing raise XmlException with the texts
// "Couldn't load " + file name (files) and "Error parsing xml." (texts), each followed by the
// parser's description, file, line and column. Elements nested deeper than kMaxNesting are refused
// the same way before the parser sees them: the parser and every reader above it recurse per level.

#include "vardun/xml/Element.h"

#include <memory>
#include <string>

class TiXmlDocument;

namespace vardun::xml {

class Document {
public:
    /// Deepest element nesting that is accepted (the document element is level 1).
    static constexpr int kMaxNesting = 256;

    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    /// Reads and parses the file; line ends are normalised to "\n" first.
    void loadFile(const std::string& fileName);
    /// Parses the text (encoding detected from the text).
    void parse(const std::string& text);
    /// The document element; raises XmlException when the document has no element.
    Element getFirstChildElement() const;

    /// The depth of the deepest element of the text, measured the way the parser nests elements
    /// (comments, CDATA, declarations and quoted attribute values do not count); stops counting
    /// once the depth passes limit.
    static int measureNesting(const std::string& text, int limit);

private:
    void parseChecked(const std::string& text, const std::string& failurePrefix);

    std::unique_ptr<TiXmlDocument> m_document;
};

}  // namespace vardun::xml
