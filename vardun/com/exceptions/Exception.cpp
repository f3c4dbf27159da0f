/*
 * Moves the three strings, taken by value, into the exception's members.
 */
#include "vardun/com/exceptions/Exception.h"

#include <utility>

namespace vardun::com {

Exception::Exception(std::string message, std::string sourceFile, std::string line)
    : m_line(std::move(line)), m_sourceFile(std::move(sourceFile)), m_message(std::move(message))
{
}

}  // namespace vardun::com
