#include "vardun/cpsqlite/Parameter.h"

#include <sqlite3.h>

namespace vardun::cpsqlite {

int IntParameter::bind(sqlite3_stmt* statement) const
{
    return sqlite3_bind_int(statement, m_index, m_value);
}

int Int64Parameter::bind(sqlite3_stmt* statement) const
{
    return sqlite3_bind_int64(statement, m_index, static_cast<sqlite3_int64>(m_value));
}

int TextParameter::bind(sqlite3_stmt* statement) const
{
    return sqlite3_bind_text(statement, m_index, m_value.data(), static_cast<int>(m_value.size()), SQLITE_TRANSIENT);
}

}  // namespace vardun::cpsqlite
