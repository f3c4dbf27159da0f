/*
 * Walks the TinyXML nodes behind m_element afresh on each call and returns copied strings, which
 * outlive the Document, whereas the child Elements it hands out still point into that Document.
 */
#include "vardun/xml/Element.h"

#include <tinyxml.h>

namespace vardun::xml {

std::string Element::getTagName() const { return m_element->ValueStr(); }

std::vector<Element::Attribute> Element::getAttributes() const
{
    std::vector<Attribute> attributes;
    for (const TiXmlAttribute* a = m_element->FirstAttribute(); a; a = a->Next())
        attributes.emplace_back(a->NameTStr(), a->ValueStr());
    return attributes;
}

std::vector<Element> Element::getChildElements() const
{
    std::vector<Element> children;
    for (const TiXmlElement* child = m_element->FirstChildElement(); child; child = child->NextSiblingElement())
        children.emplace_back(child);
    return children;
}

std::string Element::getLeadingText() const
{
    // When a comment or child element comes before the text, ToText() yields null and the result
    // is empty; later text is not searched for.
    const TiXmlNode* first = m_element->FirstChild();
    const TiXmlText* text = first ? first->ToText() : nullptr;
    return text ? text->ValueStr() : std::string();
}

}  // namespace vardun::xml
