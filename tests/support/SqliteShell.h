#pragma once
// The sqlite3 program as another process: running a statement on a database file, and holding the
// file's exclusive lock for the lifetime of an object.

#include <cstdio>
#include <filesystem>
#include <string>

namespace corvane::test {

namespace fs = std::filesystem;

/// Runs `sql` in the sqlite3 program and answers its output (the shell is ours: paths are temporary
/// folders we made).
inline std::string sqliteShell(const fs::path& file, const std::string& sql)
{
    const std::string command = "sqlite3 '" + file.string() + "' \"" + sql + "\" 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

/// A sqlite3 process that holds the file's exclusive lock until the object dies.
class ForeignLock {
public:
    explicit ForeignLock(const fs::path& file)
    {
        const std::string command = "sqlite3 '" + file.string() + "' > /dev/null 2>&1";
        m_pipe = ::popen(command.c_str(), "w");
        // The busy wait: the test's own check may hold a shared lock just as the lock is taken.
        std::fputs(".timeout 5000\nBEGIN EXCLUSIVE;\nSELECT 1;\n", m_pipe);
        std::fflush(m_pipe);
    }
    ~ForeignLock()
    {
        std::fputs("COMMIT;\n.quit\n", m_pipe);
        ::pclose(m_pipe);
    }

private:
    FILE* m_pipe = nullptr;
};

}  // namespace corvane::test
