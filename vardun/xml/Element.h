#pragma once
// A read-only view of one element of a parsed Document: its tag, its attributes in document order,
// its child elements and the text that opens it. Views do not own anything; they are valid while
// their Document lives.

#include <optional>
#include <string>
#include <utility>
#include <vector>

class TiXmlElement;

namespace vardun::xml {

class Element {
public:
    using Attribute = std::pair<std::string, std::string>;

    explicit Element(const TiXmlElement* element) : m_element(element) {}

    /// The tag exactly as written (prefix and case kept).
    std::string getTagName() const;
    /// Name and value of every attribute, in document order.
    std::vector<Attribute> getAttributes() const;
    /// The child elements in document order; text, comments and other nodes are passed over.
    std::vector<Element> getChildElements() const;
    /// The text when the first child node is text (CDATA included), white space condensed as the
    /// parser does; empty otherwise.
    std::string getLeadingText() const;

private:
    const TiXmlElement* m_element;
};

}  // namespace vardun::xml
