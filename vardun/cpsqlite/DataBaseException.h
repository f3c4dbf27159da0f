#pragma once
// Errors of the SQLite layer. Every one derives from DataBaseException, so a caller that only wants
// to know "the database failed" catches that.

#include <cstdint>
#include <exception>
#include <string>

namespace vardun::cpsqlite {

class DataBaseException : public std::exception {
public:
    explicit DataBaseException(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

/// The file could not be opened or a connection setting failed. `getCode` is SQLite's primary
/// result code where one caused it (0 otherwise), so a caller can tell a busy file from a damaged one.
class DataBaseConnectionFailed : public DataBaseException {
public:
    explicit DataBaseConnectionFailed(std::int32_t code = 0)
        : DataBaseException("data base connection failed"), m_code(code)
    {
    }
    std::int32_t getCode() const noexcept { return m_code; }

private:
    std::int32_t m_code;
};

/// The database path is itself a symbolic link.
class DataBaseLocationIsLink : public DataBaseException {
public:
    DataBaseLocationIsLink() : DataBaseException("data base location is link") {}
};

/// A statement failed: SQLite's result code and the statement text travel with the message.
class DataBaseQueryFailed : public DataBaseException {
public:
    DataBaseQueryFailed(std::string message, std::int32_t code, std::string statement)
        : DataBaseException(std::move(message)), m_code(code), m_statement(std::move(statement))
    {
    }
    std::int32_t getCode() const noexcept { return m_code; }
    const std::string& getStatement() const noexcept { return m_statement; }

private:
    std::int32_t m_code;
    std::string m_statement;
};

}  // namespace vardun::cpsqlite
