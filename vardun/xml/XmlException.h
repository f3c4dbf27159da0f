#pragma once
// The error of the XML layer: a document that cannot be opened, does not parse, nests too deeply or
// lacks what a lookup asks for. The message starts with what failed ("Couldn't load " and the file
// name, "Error parsing xml.") and goes on with the parser's details.

#include <stdexcept>
#include <string>

namespace vardun::xml {

class XmlException : public std::runtime_error {
public:
    explicit XmlException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vardun::xml
