#include "com/qebError/QEBError.h"

#include <utility>

namespace com::qebError {

QEBError::QEBError(std::string message, std::string sourceFile, int line)
    : m_message(std::move(message)), m_sourceFile(std::move(sourceFile)), m_line(line)
{
}

const char* QEBError::what() const noexcept
{
    try {
        m_formatted = "! Exception: " + m_message + " throwed in: " + "source:" + m_sourceFile + " line:"
                      + std::to_string(m_line);
    } catch (...) {
        // Out of memory while formatting: the bare message still tells what went wrong.
        return m_message.c_str();
    }
    return m_formatted.c_str();
}

}  // namespace com::qebError
