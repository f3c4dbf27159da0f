#pragma once
// Typed values bound to a prepared statement's "?" placeholders by index (counted from 1, as SQLite
// counts). Statements take a list of them; the index, not the list position, decides the placeholder.

#include <cstdint>
#include <list>
#include <memory>
#include <string>

struct sqlite3_stmt;

namespace vardun::cpsqlite {

class IParameter {
public:
    virtual ~IParameter() = default;
    /// Binds the value to the statement; SQLite's result code.
    virtual int bind(sqlite3_stmt* statement) const = 0;
};

template <class T>
class Parameter : public IParameter {
public:
    Parameter(std::int32_t index, T value) : m_index(index), m_value(std::move(value)) {}
    std::int32_t getIndex() const noexcept { return m_index; }
    const T& getValue() const noexcept { return m_value; }

protected:
    std::int32_t m_index;
    T m_value;
};

class IntParameter : public Parameter<std::int32_t> {
public:
    using Parameter::Parameter;
    int bind(sqlite3_stmt* statement) const override;
};

class Int64Parameter : public Parameter<std::int64_t> {
public:
    using Parameter::Parameter;
    int bind(sqlite3_stmt* statement) const override;
};

/// SQLite copies the text when it is bound, so the parameter may die before the statement runs.
class TextParameter : public Parameter<std::string> {
public:
    using Parameter::Parameter;
    int bind(sqlite3_stmt* statement) const override;
};

using Parameters = std::list<std::shared_ptr<IParameter>>;

}  // namespace vardun::cpsqlite
