#pragma once
// Text policy of XML2Object: an element's leading text reaches its object through setXmlText.

#include <memory>
#include <string>

namespace vardun::xml {

template <class BaseType>
struct DefaultXmlTextSetter {
    void setObjectText(const std::shared_ptr<BaseType>& object, const std::string& text)
    {
        object->setXmlText(text);
    }
};

}  // namespace vardun::xml
