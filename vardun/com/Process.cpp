#include "vardun/com/Process.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

extern char** environ;

namespace vardun::com {

namespace fs = std::filesystem;

namespace {

// Waits for the programs we started, so none stays a zombie, without a thread per program and
// without touching the host's SIGCHLD handling. Joined when the module is unloaded; programs still
// running then are left to the host process.
class Reaper {
public:
    ~Reaper()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void watch(pid_t pid, std::function<void(int pid, int status)> onExit = {})
    {
        std::lock_guard lock(m_mutex);
        m_children.push_back({pid, std::move(onExit)});
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_changed.notify_all();
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            std::vector<std::pair<Child, int>> ended;
            std::erase_if(m_children, [&ended](Child& child) {
                int status = 0;
                const pid_t result = ::waitpid(child.pid, &status, WNOHANG);
                if (result == child.pid || (result < 0 && errno == ECHILD)) {
                    ended.emplace_back(std::move(child), result == child.pid ? status : 0);
                    return true;
                }
                return false;
            });
            if (!ended.empty()) {
                // Reports run without the lock: a listener may start the next program.
                lock.unlock();
                for (auto& [child, status] : ended)
                    if (child.onExit)
                        try {
                            child.onExit(child.pid, status);
                        } catch (...) {
                        }
                lock.lock();
                continue;
            }
            if (m_children.empty())
                m_changed.wait(lock, [this] { return m_stop || !m_children.empty(); });
            else
                m_changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stop; });
        }
    }

    std::mutex m_mutex;  // guards m_children and m_stop: callers of startProcess and the reaper thread
    std::condition_variable m_changed;
    struct Child {
        pid_t pid;
        std::function<void(int pid, int status)> onExit;
    };
    std::vector<Child> m_children;
    bool m_stop = false;
    std::thread m_thread;
};

Reaper& reaper()
{
    static Reaper instance;
    return instance;
}

int spawn(const std::string& program, const std::vector<std::string>& arguments, bool searchPath,
          std::function<void(int pid, int status)> onExit = {})
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // the host's files are not the program's
    pid_t pid = 0;
    const int error = searchPath ? ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                                 : ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(error));
        return 0;
    }
    reaper().watch(pid, std::move(onExit));
    return pid;
}

}  // namespace

void startProcess(const std::string& program, int argumentCount, const char* const* arguments)
{
    std::vector<std::string> list;
    for (int i = 0; i < argumentCount && arguments != nullptr; ++i)
        list.emplace_back(arguments[i] != nullptr ? arguments[i] : "");
    startProcess(program, list);
}

void startProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    spawn(program, arguments, false);
}

int startProcess(const std::string& program, const std::vector<std::string>& arguments,
                 std::function<void(int pid, int status)> onExit)
{
    return spawn(program, arguments, false, std::move(onExit));
}

void shellOpen(const std::string& pathOrAddress)
{
    spawn("xdg-open", {pathOrAddress}, true);
}

std::string getExecutableFolder()
{
    std::error_code error;
    const auto executable = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    if (fs::is_regular_file(executable, error))
        return executable.parent_path().string();
    return executable.string();
}

std::string getModuleFolder()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&getModuleFolder), &info) == 0 || info.dli_fname == nullptr)
        return getExecutableFolder();
    std::error_code error;
    auto module = fs::canonical(info.dli_fname, error);
    if (error)
        module = fs::absolute(info.dli_fname, error);
    if (fs::is_regular_file(module, error))
        return module.parent_path().string();
    return module.string();
}

}  // namespace vardun::com
