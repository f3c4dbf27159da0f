#pragma once
// What the interprocess tests share: a second process with its standard input and output on pipes
// (killed and reaped when the test ends, however it ends), region names that are removed when the
// test ends, and bounded waits.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "processing/interprocess/ShmCom.h"

extern char** environ;

namespace corvane::test {

/// A program started with posix_spawn; its input and output are pipes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int failed = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_input = in[1];
        m_output = out[0];
        if (failed != 0) {
            m_pid = -1;
            throw std::runtime_error("cannot start " + arguments.front());
        }
    }
    ~ChildProcess()
    {
        closeInput();
        if (m_pid > 0 && !waitForExit(std::chrono::seconds(3)))
            kill(SIGKILL);
        if (m_output >= 0)
            ::close(m_output);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// The next line of output, or "<timeout>" / "<eof>".
    std::string readLine(std::chrono::milliseconds wait = std::chrono::seconds(10))
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            const auto end = m_buffer.find('\n');
            if (end != std::string::npos) {
                auto line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return "<timeout>";
            pollfd descriptor{m_output, POLLIN, 0};
            if (::poll(&descriptor, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char chunk[256];
            const auto n = ::read(m_output, chunk, sizeof(chunk));
            if (n <= 0)
                return "<eof>";
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    /// Closing its input asks the program to leave in order.
    void closeInput()
    {
        if (m_input >= 0)
            ::close(m_input);
        m_input = -1;
    }
    void kill(int signal)
    {
        if (m_pid > 0) {
            ::kill(m_pid, signal);
            if (signal == SIGKILL)
                waitForExit(std::chrono::seconds(5));
        }
    }
    /// True once the program ended within `wait` (it is reaped then).
    bool waitForExit(std::chrono::milliseconds wait)
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (m_pid > 0) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_status = status;
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    int exitStatus() const noexcept { return m_status; }
    /// The program's process id; -1 once it was reaped.
    int pid() const noexcept { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    int m_status = -1;
    std::string m_buffer;
};

/// Region names a test uses; removed when it ends, passed or failed.
class RegionNames {
public:
    RegionNames() = default;
    RegionNames(const RegionNames&) = delete;
    RegionNames& operator=(const RegionNames&) = delete;
    ~RegionNames()
    {
        for (const auto& name : m_names)
            kel::processing::interprocess::removeSharedMemory(name);
    }
    /// A new name "<prefix><uuid>", remembered for removal.
    std::string make(const std::string& prefix)
    {
        m_names.push_back(prefix + kel::processing::interprocess::createUniqueName());
        return m_names.back();
    }
    std::string add(const std::string& name)
    {
        m_names.push_back(name);
        return name;
    }

private:
    std::vector<std::string> m_names;
};

/// A region mapped as plain bytes, for what the classes do not show.
struct RawRegion {
    explicit RawRegion(const std::string& name)
        : memory(kel::processing::interprocess::openSharedMemory(name)),
          region(kel::processing::interprocess::mapRegion(memory)),
          base(static_cast<std::uint8_t*>(region->get_address()))
    {
    }
    std::int32_t word(std::size_t offset) const { return kel::processing::interprocess::loadWord(base + offset); }
    void setWord(std::size_t offset, std::int32_t value) { kel::processing::interprocess::storeWord(base + offset, value); }

    kel::processing::interprocess::SharedMemoryPtr memory;
    kel::processing::interprocess::MappedRegionPtr region;
    std::uint8_t* base;
};

/// The message of what `f` throws; "<no exception>" when it throws nothing.
template <class F>
std::string messageOf(F f)
{
    try {
        f();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "<no exception>";
}

inline bool regionExists(const std::string& name)
{
    return std::filesystem::exists(kel::processing::interprocess::regionPath(name));
}

/// Polls `condition` for up to `wait`.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds wait = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace corvane::test
