#pragma once
// The reader of SVG documents: the generic XML-to-object reader configured for SvgObject, with the
// document root as every creator's closure, and the attribute values read by the stream extractors
// of the SVG value types.

#include "vardun/tavik/svg/SvgObject.h"
#include "vardun/tavik/svg/style/StyleDeclarations.h"
#include "vardun/tavik/svg/values/ValueStreams.h"
#include "vardun/xml/DefaultAddObject.h"
#include "vardun/xml/DefaultXmlTextSetter.h"
#include "vardun/xml/SharedWithClosure.h"
#include "vardun/xml/TaggedAttributeSetterPolicy.h"
#include "vardun/xml/XML2Object.h"

#include <istream>

namespace vardun::tavik::svg {

/// How the attribute setters read a value of an SVG attribute (found through the tag's namespace).
template <class V, class Tag>
void readTaggedValue(std::istream& in, V& value, Tag)
{
    in >> value;
}

class SvgReader
    : public xml::XML2Object<SvgObject, xml::SharedWithClosure<SvgRoot*>::Creator, xml::DefaultAddObject,
                             xml::DefaultXmlTextSetter, xml::TaggedAttributeSetterPolicy> {};

}  // namespace vardun::tavik::svg
