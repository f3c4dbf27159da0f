#include "vardun/com/files/FileSystem.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include <cerrno>
#include <cstring>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vardun::com {

namespace fs = std::filesystem;

namespace {

// Closes the descriptor on every way out.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string extensionOf(const std::string& path)
{
    const auto name = fs::path(path).filename().string();
    const auto point = name.rfind('.');
    return point == std::string::npos ? std::string() : name.substr(point);
}

bool isBundleName(const std::string& path)
{
    return extensionOf(path) == ".vst3";
}

bool stopRequested(const std::atomic<bool>* stop)
{
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// Folders already walked, by (device, inode): plug-in folders are often links (a package's folder
// linked into ~/.vst), and a link back up the tree must not make the walk endless.
using Visited = std::set<std::pair<dev_t, ino_t>>;

// True when the folder (its target, for a link) was not walked yet; marks it walked.
bool markVisited(const fs::path& folder, Visited& visited)
{
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0)
        return false;
    return visited.emplace(status.st_dev, status.st_ino).second;
}

// Returns false when the walk was stopped.
bool walk(const fs::path& folder, IWalkerVisitor& visitor, const std::atomic<bool>* stop, Visited& visited)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return true;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return true;
        if (stopRequested(stop))
            return false;
        const auto path = it->path().string();
        std::error_code statusError;
        const bool isFolder = it->is_directory(statusError);
        if (isFolder && isBundleName(path)) {
            visitor.visitFile(path);
        } else if (isFolder) {
            if (!markVisited(it->path(), visited))
                continue;  // met before, under this path or another (a link loop ends here)
            if (visitor.enterFolder(path) && !walk(it->path(), visitor, stop, visited))
                return false;
        } else {
            visitor.visitFile(path);
        }
    }
    return true;
}

}  // namespace

bool isDirectory(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

namespace {

// What a file that is not a regular one is, for the refusal.
const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

}  // namespace

std::optional<std::string> readRegularFile(const std::string& path, std::size_t maxBytes, std::string* refusal)
{
    const auto refuse = [&](std::string why) -> std::optional<std::string> {
        if (refusal != nullptr)
            *refusal = std::move(why);
        return std::nullopt;
    };
    const auto tooLarge = [&] { return refuse("is larger than " + std::to_string(maxBytes) + " bytes"); };
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. The type is asked
    // of the open descriptor, so a file swapped for a FIFO after a look at its name is still seen.
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        return refuse(std::strerror(errno));
    struct stat status {};
    if (::fstat(file.fd, &status) != 0)
        return refuse(std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        return refuse(std::string("is ") + kindOf(status.st_mode) + ", not a regular file");
    if (status.st_size < 0 || std::size_t(status.st_size) > maxBytes)
        return tooLarge();
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);
    // The size is a hint: a file that grows while it is read stops at the bound all the same.
    std::string content;
    content.resize(std::size_t(status.st_size));
    std::size_t filled = 0;
    while (true) {
        if (filled == content.size()) {
            if (content.size() > maxBytes)
                return tooLarge();
            content.resize(std::min(maxBytes + 1, std::max<std::size_t>(content.size() * 2, 4096)));
        }
        const ssize_t got = ::read(file.fd, content.data() + filled, content.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refuse(std::strerror(errno));
        if (got == 0)
            break;
        filled += std::size_t(got);
    }
    if (filled > maxBytes)
        return tooLarge();
    content.resize(filled);
    return content;
}

bool isPluginFile(const std::string& path)
{
    const auto extension = extensionOf(path);
    return extension == ".so" || extension == ".vst3" || extension == ".lua";
}

void walkFolder(const std::string& folder, IWalkerVisitor& visitor, const std::atomic<bool>* stop)
{
    if (!isDirectory(folder))
        return;
    Visited visited;
    markVisited(fs::path(folder), visited);
    walk(fs::path(folder), visitor, stop, visited);
}

}  // namespace vardun::com
