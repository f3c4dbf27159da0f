#pragma once
// The process-wide settings store: the user's choices (plug-in folders, editor size, fast scan,
// style, log size) and the paths derived from the plug-in module's folder. Module start-up creates
// it with `initialize`; the settings page changes it and writes the settings file back with `save`.
//
// Threads: the window thread (editor, settings page) and start-up use it; the plug-in collection's
// scan thread reads the plug-in folders (handed out as a copy under a mutex) and the fast scan flag.

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <set>
#include <string>

namespace com {

class Settings {
public:
    static constexpr std::uint32_t kDefaultEditorWidth = 800;
    static constexpr std::uint32_t kDefaultEditorHeight = 600;
    /// An editor edge outside this range would make a window no host or X server takes.
    static constexpr std::int64_t kMinEditorSize = 100;
    static constexpr std::int64_t kMaxEditorSize = 8192;
    static std::uint32_t clampEditorSize(std::int64_t value) noexcept
    {
        return static_cast<std::uint32_t>(value < kMinEditorSize ? kMinEditorSize : value > kMaxEditorSize ? kMaxEditorSize : value);
    }
    static constexpr std::uint32_t kDefaultMaxLogFileSize = 2'000'000;  // bytes
    static constexpr std::uint32_t kKiloByte = 1000;

    /// A store with the defaults and no base folder. The product uses `instance`; tests make their own.
    Settings();
    virtual ~Settings();

    /// The process-wide store, created on first use. After the end of the process has destroyed it,
    /// throws std::logic_error "Dead Reference Detected".
    static Settings& instance();
    /// Module start-up: `instance().init(folder)`, then the folder becomes the file resource manager's
    /// home and the chosen style's folder the folder of style documents read from text. Exceptions of
    /// `load` reach the caller.
    static void initialize(const std::string& folder);

    /// Sets the base folder, reads the settings file and sets the database dump name.
    void init(const std::string& folder);
    /// Reads the settings file of the base folder; a missing file keeps the current values. A file
    /// that exists but cannot be read throws IllegalStateException "access to [path] failed. (check protection)".
    /// Anything but a regular file of at most kMaxFileBytes (a FIFO, a device, a folder) is not read
    /// at all: the current values stay and getLoadRefusal says why.
    void load();
    /// Why the last load read nothing from a file that is there; empty when it read it or found none.
    const std::string& getLoadRefusal() const noexcept { return m_loadRefusal; }
    /// The largest settings file read (1 MiB: a few lines per plug-in folder).
    static constexpr std::size_t kMaxFileBytes = std::size_t(1) << 20;
    /// Writes the settings file; failure throws IllegalStateException "writing to [path] failed. (check protection)".
    void save() const;

    // Keyed access for the editor and the scripts; any other key throws IllegalStateException "Key: <key> not found.".
    bool getBool(const std::string& key) const;          // "fastScan"
    void setBool(const std::string& key, bool value);    // "fastScan"
    std::string getString(const std::string& key) const; // "version"
    /// "style": a name containing "/", "\" or ".." is refused with IllegalArgumentException and the
    /// previous name kept (the name becomes part of a path).
    void setString(const std::string& key, const std::string& value);
    int getInt(const std::string& key) const;            // "editorWidth", "editorHeight"
    void setInt(const std::string& key, int value);      // "editorWidth", "editorHeight"

    const std::string& getStyle() const { return m_styleName; }
    std::string getStylesFolder() const;
    std::string getStylePath() const;
    /// Appends the full path of every folder below the styles folder that holds a "preview.svg", in walk order.
    void getStyleNames(std::list<std::string>& names) const;
    std::string getInitScriptPath() const;
    std::string getInitLogPath() const;
    /// The one log file of the module (start-up and later).
    std::string getLogFilePath() const;
    std::string getDbDumpPath() const;
    std::string getSettingsFilePath() const;
    const std::string& getBaseFolder() const { return m_baseFolder; }

    /// A copy of the plug-in folders in byte order. Any thread.
    std::set<std::string> getPluginFolders() const;
    /// Adds a folder (made absolute against the base folder). False when empty or already present.
    /// Throws com::qebError::SettingsException when it lies inside or above a folder already set;
    /// a file-system error of the comparison (neither path exists) reaches the caller. Any thread.
    bool addPluginFolder(const std::string& folder);
    /// Removes exactly this folder text; true when one was removed. Any thread.
    bool removePluginFolder(const std::string& folder);

    /// Any thread.
    bool getFastScan() const { return m_fastScan.load(); }
    std::uint32_t getEditorWidth() const { return m_editorWidth; }
    std::uint32_t getEditorHeight() const { return m_editorHeight; }
    std::uint32_t getMaxLogFileSize() const { return m_maxLogFileSize; }

private:
    void applyLine(const std::string& key, const std::string& value);
    static bool isValidStyleName(const std::string& name);

    std::string m_baseFolder;
    mutable std::mutex m_foldersMutex;  // guards m_pluginFolders: settings page and scan thread
    std::set<std::string> m_pluginFolders;
    std::string m_dbDumpName;
    std::string m_styleName = "default";
    std::string m_loadRefusal;
    std::atomic<bool> m_fastScan{true};
    std::uint32_t m_editorWidth = kDefaultEditorWidth;
    std::uint32_t m_editorHeight = kDefaultEditorHeight;
    std::uint32_t m_maxLogFileSize = kDefaultMaxLogFileSize;
};

}  // namespace com
