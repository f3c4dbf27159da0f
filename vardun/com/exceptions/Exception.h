#pragma once
// Base of the in-house library's exceptions: a message with the source and line of the throw.
// what() is the plain message; source and line are kept for reports.

#include <exception>
#include <string>

namespace vardun::com {

class Exception : public std::exception {
public:
    Exception(std::string message, std::string sourceFile, std::string line);

    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& getMessage() const noexcept { return m_message; }
    const std::string& getSourceFile() const noexcept { return m_sourceFile; }
    const std::string& getLine() const noexcept { return m_line; }

private:
    std::string m_line;
    std::string m_sourceFile;
    std::string m_message;
};

/// A timed lock of the in-house library or the editor that was not obtained in time.
class DeadLockException : public Exception {
public:
    using Exception::Exception;
};

}  // namespace vardun::com

/// Throws an in-house exception of type T with the current source and line.
#define VARDUN_THROW(T, message) throw T((message), VARDUN_SOURCE, std::to_string(__LINE__))
