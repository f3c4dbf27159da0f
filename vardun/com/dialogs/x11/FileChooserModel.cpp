/*
 * Keeps the state of a folder listing and decides whether a path is an answer or a folder to go
 * into. `enter` is where the folder and its entries are replaced, and it also resets the selection
 * and the path. `activate` and `accept` return a path when the choice is made; an empty result
 * means that a folder was entered or the path was refused, and callers compare `folder()` to tell
 * which.
 */
#include "vardun/com/dialogs/x11/FileChooserModel.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace vardun::com::x11 {

namespace fs = std::filesystem;

FileChooserModel::FileChooserModel(Mode mode, const std::string& folder) : m_mode(mode)
{
    if (enter(folder))
        return;
    const char* home = std::getenv("HOME");
    if (!(home && enter(home)))
        enter("/");
}

std::string FileChooserModel::fullPath(const std::string& name) const
{
    // The parent is taken from the path itself, which works because `enter` stores a canonical
    // folder without a trailing slash: "/home/a" gives "/home".
    if (name == "..")
        return fs::path(m_folder).parent_path().string();
    return (fs::path(m_folder) / name).string();
}

bool FileChooserModel::enter(const std::string& folder)
{
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return false;
    auto canonical = fs::weakly_canonical(fs::absolute(folder, error), error);
    if (error)
        return false;
    // The listing is built in locals and stored at the end, so a folder that cannot be opened
    // leaves the current one as it was.
    std::vector<Entry> entries;
    fs::directory_iterator it(canonical, error);
    if (error)
        return false;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            break;
        const auto name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        // An entry whose type cannot be read counts as no folder: a broken link is listed in the
        // open and save choosers and left out of the folder chooser.
        std::error_code statusError;
        const bool isFolder = it->is_directory(statusError);
        if (isFolder || m_mode != Mode::kFolder)
            entries.push_back({name, isFolder});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.isFolder != b.isFolder ? a.isFolder : a.name < b.name;
    });
    // Added after sorting so that it stays first; "/" has no relative part and gets no "..".
    if (canonical.has_relative_path())
        entries.insert(entries.begin(), Entry{"..", true});
    m_folder = canonical.string();
    m_entries = std::move(entries);
    m_selection = -1;
    m_path = m_mode == Mode::kFolder ? m_folder : std::string();
    return true;
}

void FileChooserModel::select(int index)
{
    if (index < 0 || index >= int(m_entries.size()))
        return;
    m_selection = index;
    m_path = fullPath(m_entries[std::size_t(index)].name);
}

void FileChooserModel::moveSelection(int delta)
{
    if (m_entries.empty())
        return;
    // With nothing selected, moving down starts before the first entry and moving up after the
    // last, so with 40 entries Down selects 0 and Up selects 39.
    const int from = m_selection < 0 ? (delta > 0 ? -1 : int(m_entries.size())) : m_selection;
    select(std::clamp(from + delta, 0, int(m_entries.size()) - 1));
}

std::optional<std::string> FileChooserModel::activate(int index)
{
    if (index < 0 || index >= int(m_entries.size()))
        return std::nullopt;
    const auto& entry = m_entries[std::size_t(index)];
    const auto path = fullPath(entry.name);
    // `enter` replaces `m_entries`, so `entry` must not be used after it; `path` is a copy.
    if (entry.isFolder) {
        enter(path);
        return std::nullopt;
    }
    return accept(path);
}

std::optional<std::string> FileChooserModel::accept(const std::string& typed)
{
    if (typed.empty())
        return std::nullopt;
    fs::path path(typed);
    if (path.is_relative())
        path = fs::path(m_folder) / path;
    std::error_code error;
    const bool isFolder = fs::is_directory(path, error);
    switch (m_mode) {
    // A folder is the answer here and is not entered; in this mode `activate` is the way into a
    // folder.
    case Mode::kFolder:
        if (isFolder)
            return fs::weakly_canonical(path, error).string();
        return std::nullopt;
    case Mode::kOpen:
        if (isFolder) {
            enter(path.string());
            return std::nullopt;
        }
        if (fs::is_regular_file(path, error))
            return path.lexically_normal().string();
        return std::nullopt;
    case Mode::kSave:
        if (isFolder) {
            enter(path.string());
            return std::nullopt;
        }
        // The file itself need not exist, but its parent must, and a path ending in a slash has no
        // file name and is refused.
        if (path.has_filename() && fs::is_directory(path.parent_path(), error))
            return path.lexically_normal().string();
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace vardun::com::x11
