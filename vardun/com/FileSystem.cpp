#include "vardun/com/FileSystem.h"

#include <filesystem>
#include <set>
#include <utility>

#include <sys/stat.h>

namespace vardun::com {

namespace fs = std::filesystem;

namespace {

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
