#pragma once
// Base of the processing layer's exceptions (graph, nodes, processors, settings, hosted plug-ins).
// what() formats "! Exception: <message> throwed in: source:<source> line:<line>" on every call.

#include <exception>
#include <string>

#include "vardun/com/exceptions/SourceName.h"

namespace com::qebError {

class QEBError : public std::exception {
public:
    QEBError(std::string message, std::string sourceFile, int line);
    QEBError(const QEBError&) = default;
    QEBError& operator=(const QEBError&) = default;

    /// The formatted text; valid until the next call of what() or the end of the exception.
    const char* what() const noexcept override;

    const std::string& getMessage() const noexcept { return m_message; }
    const std::string& getSourceFile() const noexcept { return m_sourceFile; }
    int getLine() const noexcept { return m_line; }

private:
    std::string m_message;
    std::string m_sourceFile;
    mutable std::string m_formatted;
    int m_line;
};

#define COM_QEB_ERROR_TYPE(Name)        \
    class Name : public QEBError {      \
    public:                             \
        using QEBError::QEBError;       \
    };

COM_QEB_ERROR_TYPE(DeadlockException)        // a timed lock of the processing layer not obtained in time
COM_QEB_ERROR_TYPE(SettingsException)        // a plug-in folder inside or above one already configured
COM_QEB_ERROR_TYPE(IndexOutOfBoundException) // an index outside a node list
COM_QEB_ERROR_TYPE(InvalidBlockSize)         // a host block size below 1
COM_QEB_ERROR_TYPE(InvalidSampleRate)        // a host sample rate of 0 or less
COM_QEB_ERROR_TYPE(OwnerLock)                // an object that another graph already owns
COM_QEB_ERROR_TYPE(StackUnderflow)           // popping an empty frame stack of a node
COM_QEB_ERROR_TYPE(NullPointer)              // a missing object in the plug-in collection
COM_QEB_ERROR_TYPE(SerializationError)       // a stored state that does not fit the object reading it
COM_QEB_ERROR_TYPE(DllError)                 // a plug-in library that cannot be unloaded

#undef COM_QEB_ERROR_TYPE

}  // namespace com::qebError

/// Throws a processing-layer exception of type T with the current source and line.
#define QEB_THROW(T, message) throw T((message), VARDUN_SOURCE, __LINE__)
