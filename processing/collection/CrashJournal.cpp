#include "processing/collection/CrashJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "com/Settings.h"

namespace com {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLoading = "loading ";
constexpr const char* kCrashed = "crashed ";
constexpr auto kLockWait = std::chrono::seconds(1);

std::atomic<unsigned long> s_serial{0};

/// The start time of process `pid` in clock ticks since boot (field 22 of /proc/PID/stat); empty
/// when it has no such process.
std::string startTimeOf(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return {};
    // The command name in parentheses may hold blanks and parentheses: the fields follow the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index)
        if (index == 22)
            return field;
    return {};
}

struct Line {
    bool loading = false;
    long pid = 0;
    std::string start;
    std::string serial;
    std::string module;
    std::string reason;  // crashed only

    std::string text() const
    {
        if (loading)
            return kLoading + std::to_string(pid) + " " + start + " " + serial + " " + module;
        return kCrashed + module + "\t" + reason;
    }
};

bool parse(const std::string& text, Line& line)
{
    if (text.rfind(kLoading, 0) == 0) {
        std::istringstream words(text.substr(std::char_traits<char>::length(kLoading)));
        line.loading = true;
        if (!(words >> line.pid >> line.start >> line.serial) || words.get() != ' ')
            return false;
        std::getline(words, line.module);
        return !line.module.empty();
    }
    if (text.rfind(kCrashed, 0) == 0) {
        const auto rest = text.substr(std::char_traits<char>::length(kCrashed));
        const auto tab = rest.find('\t');
        if (tab == std::string::npos || tab == 0)
            return false;
        line.module = rest.substr(0, tab);
        line.reason = rest.substr(tab + 1);
        return true;
    }
    return false;
}

bool hasEnded(const Line& line)
{
    if (line.pid <= 0)
        return true;
    return startTimeOf(line.pid) != line.start;
}

/// Runs `change` on the journal's lines under the file's lock and writes them back when it answers
/// true. False when the journal could not be locked or read.
bool withJournal(const std::string& path, const std::function<bool(std::vector<Line>&)>& change)
{
    if (path.empty())
        return false;
    const auto deadline = Clock::now() + kLockWait;
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        bool locked = false;
        while (!(locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0) && (errno == EWOULDBLOCK || errno == EINTR) &&
               Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!locked) {
            ::close(fd);
            return false;
        }
        // The file may have been removed (by hand) or replaced between our open and our lock: the
        // lock then guards a name that no longer exists, so we start again on the file it now holds.
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) != 0 || ::stat(path.c_str(), &named) != 0 || opened.st_ino != named.st_ino ||
            opened.st_dev != named.st_dev) {
            ::close(fd);
            if (Clock::now() >= deadline)
                return false;
            continue;
        }
        std::string text;
        char buffer[4096];
        ssize_t count = 0;
        while ((count = ::read(fd, buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR))
            if (count > 0)
                text.append(buffer, static_cast<std::size_t>(count));
        std::vector<Line> lines;
        std::istringstream in(text);
        std::string entry;
        while (std::getline(in, entry)) {
            Line line;
            if (parse(entry, line))
                lines.push_back(std::move(line));
        }
        bool written = true;
        if (change(lines)) {
            // An empty journal stays as an empty file: a copy of the install folder taken while a
            // host loads plug-ins must not meet a file that vanishes under it.
            if (lines.empty()) {
                written = ::ftruncate(fd, 0) == 0;
            } else {
                std::string out;
                for (const auto& line : lines)
                    out += line.text() + "\n";
                // Written over, then cut to its length: a file cut to nothing and written again is
                // flushed to the disk at its close by some file systems (ext4), a wait at every load.
                written = ::pwrite(fd, out.data(), out.size(), 0) == static_cast<ssize_t>(out.size()) &&
                          ::ftruncate(fd, static_cast<off_t>(out.size())) == 0;
            }
        }
        ::close(fd);  // and with it the lock
        return written;
    }
}

/// Turns the loads of ended processes into marks; true when it changed something.
bool markEndedLoads(std::vector<Line>& lines)
{
    bool changed = false;
    std::vector<Line> kept;
    for (auto& line : lines) {
        if (!line.loading || !hasEnded(line)) {
            kept.push_back(std::move(line));
            continue;
        }
        changed = true;
        kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const Line& other) { return !other.loading && other.module == line.module; }),
                   kept.end());
        Line mark;
        mark.module = line.module;
        mark.reason = CrashJournal::kEndedWhileLoading;
        kept.push_back(std::move(mark));
    }
    // A mark may stand before a load of its module made later: keep one mark per module.
    lines = std::move(kept);
    return changed;
}

}  // namespace

CrashJournal::CrashJournal(std::string path) : m_path(std::move(path)) {}

CrashJournal CrashJournal::ofCollection()
{
    // Before module start-up has set the base folder there is no install to keep a journal for.
    const auto& base = Settings::instance().getBaseFolder();
    return CrashJournal(base.empty() ? std::string() : base + "/" + kFileName);
}

std::string CrashJournal::whyKeptOut(const std::string& module) const
{
    std::string reason;
    withJournal(m_path, [&](std::vector<Line>& lines) {
        const bool changed = markEndedLoads(lines);
        for (const auto& line : lines)
            if (!line.loading && line.module == module)
                reason = line.reason;
        return changed;
    });
    return reason;
}

std::set<std::string> CrashJournal::keptOut() const
{
    std::set<std::string> modules;
    withJournal(m_path, [&](std::vector<Line>& lines) {
        const bool changed = markEndedLoads(lines);
        for (const auto& line : lines)
            if (!line.loading)
                modules.insert(line.module);
        return changed;
    });
    return modules;
}

void CrashJournal::mark(const std::string& module, const std::string& reason) const
{
    withJournal(m_path, [&](std::vector<Line>& lines) {
        markEndedLoads(lines);
        lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const Line& line) { return !line.loading && line.module == module; }),
                    lines.end());
        Line line;
        line.module = module;
        // One line per mark: a reason's own line breaks and tabs would end it.
        line.reason = reason;
        std::replace_if(line.reason.begin(), line.reason.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
        lines.push_back(std::move(line));
        return true;
    });
}

void CrashJournal::clear(const std::string& module) const
{
    withJournal(m_path, [&](std::vector<Line>& lines) {
        const bool changed = markEndedLoads(lines);
        const auto before = lines.size();
        lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const Line& line) { return !line.loading && line.module == module; }),
                    lines.end());
        return changed || lines.size() != before;
    });
}

std::unique_ptr<CrashJournal::Load> CrashJournal::beginLoad(const std::string& module, std::string& keptOutBecause) const
{
    keptOutBecause.clear();
    Line line;
    line.loading = true;
    line.pid = static_cast<long>(::getpid());
    line.start = startTimeOf(line.pid);
    line.serial = std::to_string(++s_serial);
    line.module = module;
    const std::string entry = line.text();
    // One look at the journal both asks for the module's mark and records the load.
    withJournal(m_path, [&](std::vector<Line>& lines) {
        const bool changed = markEndedLoads(lines);
        for (const auto& other : lines)
            if (!other.loading && other.module == module)
                keptOutBecause = other.reason;
        if (!keptOutBecause.empty())
            return changed;
        lines.push_back(line);
        return true;
    });
    if (!keptOutBecause.empty())
        return nullptr;
    return std::unique_ptr<Load>(new Load(m_path, entry));
}

CrashJournal::Load::~Load()
{
    try {
        withJournal(m_path, [&](std::vector<Line>& lines) {
            const auto before = lines.size();
            lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const Line& line) { return line.loading && line.text() == m_entry; }),
                        lines.end());
            return lines.size() != before;
        });
    } catch (...) {
        // the entry stays: once this process has ended, a reader takes the module for one that ended it
    }
}

}  // namespace com
