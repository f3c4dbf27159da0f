/*
 * Holds one process-wide style folder and decides by path components, after resolving both paths,
 * whether one lies below the other.
 */
#include "vardun/tavik/svg/DocumentFolder.h"

#include <filesystem>

namespace vardun::tavik::svg {

namespace {

std::string& styleFolder()
{
    static std::string folder;
    return folder;
}

}  // namespace

void DocumentFolder::setStyleFolder(const std::string& folder) { styleFolder() = folder; }

const std::string& DocumentFolder::getStyleFolder() { return styleFolder(); }

bool DocumentFolder::isInside(const std::string& folder, const std::string& path)
{
    namespace fs = std::filesystem;
    if (folder.empty() || path.empty())
        return false;
    std::error_code error;
    fs::path base = fs::weakly_canonical(fs::absolute(folder, error), error);
    if (error)
        return false;
    const fs::path target = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error)
        return false;
    // A trailing slash, as in "/doc/", leaves an empty last component, which parent_path drops.
    const fs::path baseFolder = base.has_filename() ? base : base.parent_path();
    const fs::path relative = target.lexically_relative(baseFolder);
    // For the folder "/doc", "/doc/img/a.png" gives "img/a.png" and passes; "/docs/a.png" gives
    // "../docs/a.png" and fails, where a prefix comparison would accept it.
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

}  // namespace vardun::tavik::svg
