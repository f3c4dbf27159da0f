#pragma once
// What the folder and file choosers show and decide, apart from drawing: the current folder, its
// entries (folders first, then files, each by name; hidden entries left out; only folders in the
// folder chooser; ".." first unless at the root), the selected entry, and the path being chosen.

#include <optional>
#include <string>
#include <vector>

namespace vardun::com::x11 {

class FileChooserModel {
public:
    enum class Mode { kFolder, kOpen, kSave };
    struct Entry {
        std::string name;
        bool isFolder = false;
    };

    /// Starts in `folder`, or in the home folder (else "/") when it is not a folder.
    FileChooserModel(Mode mode, const std::string& folder);

    Mode mode() const { return m_mode; }
    const std::string& folder() const { return m_folder; }
    const std::vector<Entry>& entries() const { return m_entries; }
    /// The selected entry, or -1.
    int selection() const { return m_selection; }
    /// The path the chooser would answer with; the field shows it.
    const std::string& path() const { return m_path; }

    /// Enters `folder` when it is one; the path becomes the folder (folder chooser) or empty.
    bool enter(const std::string& folder);
    /// Selects entry `index`; the path becomes that entry's full path.
    void select(int index);
    /// Moves the selection by `delta` entries.
    void moveSelection(int delta);
    /// A folder entry is entered; a file entry is chosen (returns its path).
    std::optional<std::string> activate(int index);
    /// The answer for the path typed or selected: the folder chooser takes an existing folder; the
    /// open chooser an existing file (a folder is entered instead); the save chooser any path in an
    /// existing folder (a folder is entered instead). Relative paths count from the current folder.
    std::optional<std::string> accept(const std::string& typed);

private:
    std::string fullPath(const std::string& name) const;

    Mode m_mode;
    std::string m_folder;
    std::vector<Entry> m_entries;
    int m_selection = -1;
    std::string m_path;
};

}  // namespace vardun::com::x11
