#include "vardun/com/FileSystem.h"

#include <filesystem>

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

// Returns false when the walk was stopped.
bool walk(const fs::path& folder, IWalkerVisitor& visitor, const std::atomic<bool>* stop)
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
        const bool isLink = it->is_symlink(statusError);
        const bool isFolder = it->is_directory(statusError);
        if (isFolder && isBundleName(path)) {
            visitor.visitFile(path);
        } else if (isFolder && isLink) {
            continue;  // never follow a link to a folder: a loop would recurse without end
        } else if (isFolder) {
            if (visitor.enterFolder(path) && !walk(it->path(), visitor, stop))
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
    walk(fs::path(folder), visitor, stop);
}

}  // namespace vardun::com
