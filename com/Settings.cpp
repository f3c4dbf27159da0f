/*
 * Keeps the plug-in's settings in memory, reads and writes them as `key=value` lines in a file in
 * the module folder, and derives the other file paths from that folder. initialize() comes first:
 * it sets the base folder, loads the file and then points the toolkit at the home and style
 * folders. Setters change the members alone; save() is what writes them out. The set of plug-in
 * folders has a mutex of its own and is handed out as a copy.
 */
#include "com/Settings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "com/Version.h"
#include "com/qebError/QEBError.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/files/FileSystem.h"
#include "vardun/tavik/resources/FileResourceManager.h"
#include "vardun/tavik/svg/DocumentFolder.h"

namespace com {

namespace fs = std::filesystem;
using vardun::com::exceptions::IllegalArgumentException;
using vardun::com::exceptions::IllegalStateException;

namespace {

// Stem of the file names built below, such as corvane.conf, corvane.log and corvane-init.lua;
// changing it makes existing files go unfound.
const std::string kProduct = "corvane";
const char* const kWhiteSpace = " \t\r\n\v\f";

std::string trim(const std::string& text)
{
    // npos here means an empty or all-blank text; past this check the search from the end is sure
    // to find something. The blanks include \r, so lines with Windows endings read the same: "  a
    // b \r" gives "a b".
    const auto first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

// Leading blanks, an optional sign and the digits up to the first other character; no digits give 0;
// beyond the 32-bit range the value saturates, as the C library's reading does.
std::int32_t readDecimal(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The limit is 2147483648, one above the largest positive result, so that the smallest
    // negative number can be formed. Capping after each digit keeps the 64-bit value from
    // overflowing however long the text is: "-9999999999" gives -2147483648, and the same digits
    // without the sign give 2147483647.
    constexpr std::int64_t kLimit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
    if (negative)
        return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, kLimit - 1));
}

std::uint32_t readEditorSize(const std::string& value, std::uint32_t fallback)
{
    const auto number = readDecimal(value);
    // Zero stands for text without digits and the two extremes for a saturated number, so "abc"
    // and "99999999999" both give the fallback. Other values, small negative ones included, are
    // clamped instead.
    if (number == 0 || number == std::numeric_limits<std::int32_t>::max() || number == std::numeric_limits<std::int32_t>::min())
        return fallback;
    return Settings::clampEditorSize(number);
}

std::string absoluteText(const std::string& path)
{
    // The error-code overload does not throw for a failed lookup; the path then comes back as it
    // was given.
    std::error_code error;
    const auto absolute = fs::absolute(path, error);
    return error ? path : absolute.string();
}

// True when `elder` is a proper ancestor of `younger`, compared by file-system identity.
bool isProperAncestor(const fs::path& elder, const fs::path& younger)
{
    fs::path current = younger;
    for (;;) {
        // The walk starts at the parent, so a folder is not its own ancestor. It ends at the root,
        // whose parent is itself, or when a relative path runs out.
        auto parent = current.parent_path();
        if (parent.empty() || parent == current)
            return false;
        current = std::move(parent);
        // Compares the folders on disk and not their spelling, so a link to the elder folder
        // matches too. This overload can throw a filesystem_error, which passes through
        // addPluginFolder() to its caller.
        if (fs::equivalent(elder, current))
            return true;
    }
}

fs::path withoutTrailingSeparator(const std::string& text)
{
    fs::path path = fs::path(text).lexically_normal();
    // A path ending in a separator has an empty file name, and its parent is the same folder:
    // "/vst/" would count as lying below "/vst". The root has no relative part and is left as it
    // is.
    while (path.has_relative_path() && path.filename().empty())
        path = path.parent_path();
    return path;
}

// Lives in static storage; its end marks the store as dead so a late request fails clearly.
struct SettingsHolder {
    std::unique_ptr<Settings> settings = std::make_unique<Settings>();
    ~SettingsHolder();
};
// A plain flag outside the holder, set up at compile time and without a destructor, so it can
// still be read after the holder is gone.
constinit bool s_settingsDestroyed = false;
SettingsHolder::~SettingsHolder()
{
    // Runs before the member is destroyed, so the flag is already up while the Settings object is
    // torn down.
    s_settingsDestroyed = true;
}

}  // namespace

Settings::Settings() = default;
Settings::~Settings() = default;

Settings& Settings::instance()
{
    // Has to come before the static below, which is not built a second time once it has been
    // destroyed.
    if (s_settingsDestroyed)
        throw std::logic_error("Dead Reference Detected");
    static SettingsHolder holder;
    return *holder.settings;
}

void Settings::initialize(const std::string& folder)
{
    Settings& settings = instance();
    settings.init(folder);
    // Files that the toolkit reads by name, and the files that style documents read from text refer
    // to, are found below the module folder.
    vardun::tavik::FileResourceManager::setHomeDir(folder);
    // Must follow init(): the path contains the style name, which the loaded file may have
    // changed.
    vardun::tavik::svg::DocumentFolder::setStyleFolder(settings.getStylePath());
}

void Settings::init(const std::string& folder)
{
    // Set ahead of load(), which builds the path of the settings file from it.
    m_baseFolder = folder;
    load();
    std::string name = kProduct + "_plugin_db_dump";
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    m_dbDumpName = name;
}

std::string Settings::getSettingsFilePath() const
{
    return absoluteText(m_baseFolder + "/" + kProduct + ".conf");
}

// A missing file is no error and leaves the members as they are. Each line sets one member, so on
// a repeated load the keys absent from the file keep their earlier values, and `in_dir` folders
// add to those already held.
void Settings::load()
{
    const auto path = getSettingsFilePath();
    m_loadRefusal.clear();
    std::error_code error;
    const auto status = fs::status(path, error);  // links followed, nothing opened
    if (!fs::exists(status))
        return;
    // Read like a style document: a regular file, whole, up to a bound. A FIFO would hold the
    // host's loading thread for good and /dev/zero would fill its memory; a folder is no file.
    std::string refusal;
    const auto text = vardun::com::readRegularFile(path, kMaxFileBytes, &refusal);
    if (!text) {
        // Separates two failures. A regular file within the size bound that still cannot be read
        // is an access problem and throws. Anything else, such as a folder or an oversized file,
        // is recorded in m_loadRefusal and loading goes on without it. If the size cannot be
        // found, file_size() returns the largest value, which takes the second way.
        if (fs::is_regular_file(status) && fs::file_size(path, error) <= kMaxFileBytes)
            VARDUN_THROW(IllegalStateException, "access to [" + path + "] failed. (check protection)");
        m_loadRefusal = "settings file [" + path + "] " + refusal + ": not read, the settings stay as they were";
        return;
    }
    std::istringstream file(*text);
    std::string line;
    while (std::getline(file, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        // Splits at the first equals sign, so a value may contain more of them: "in_dir=/a=b"
        // gives the folder "/a=b".
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const auto key = trim(line.substr(0, equals));
        const auto value = trim(line.substr(equals + 1));
        // An empty value counts as absent: "window_width=" leaves the width unchanged.
        if (!value.empty())
            applyLine(key, value);
    }
}

void Settings::applyLine(const std::string& key, const std::string& value)
{
    if (key == "in_dir") {
        try {
            addPluginFolder(value);
        } catch (const std::exception&) {
            // A nested or unreadable folder in the file is dropped; the rest of the file still counts.
        }
    } else if (key == "window_width") {
        m_editorWidth = readEditorSize(value, kDefaultEditorWidth);
    } else if (key == "window_height") {
        m_editorHeight = readEditorSize(value, kDefaultEditorHeight);
    } else if (key == "max_logfile_sizeKB") {
        // The product is formed in 64 bits and then capped at the 32-bit maximum, so a large
        // number cannot wrap round to a small limit. A -1 turns into 4294967295 as unsigned and
        // ends at the cap.
        const std::uint64_t bytes = std::uint64_t(static_cast<std::uint32_t>(readDecimal(value))) * kKiloByte;
        m_maxLogFileSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, std::numeric_limits<std::uint32_t>::max()));
    } else if (key == "fast_scan") {
        // Only the number 1 switches it on; "true" has no digits, reads as 0 and switches it off.
        m_fastScan = readDecimal(value) == 1;
    } else if (key == "style_path") {
        // A bad name in the file is skipped and the current style stays, whereas setString()
        // throws for it.
        if (isValidStyleName(value))
            m_styleName = value;
    }
}

// The file is written anew from the members, so comments and unknown keys in the old one are not
// carried over.
void Settings::save() const
{
    const auto path = getSettingsFilePath();
    const auto failed = [&path]() { VARDUN_THROW(IllegalStateException, "writing to [" + path + "] failed. (check protection)"); };
    std::ofstream file(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file.is_open())
        failed();
    // Iterates over a copy, so the folder mutex is not held while the file is written.
    for (const auto& folder : getPluginFolders())
        file << "in_dir=" << folder << '\n';
    file << "window_width=" << m_editorWidth << '\n';
    file << "window_height=" << m_editorHeight << '\n';
    file << "max_logfile_sizeKB=" << m_maxLogFileSize / kKiloByte << '\n';
    file << "fast_scan=" << (m_fastScan ? "1" : "0") << '\n';
    file << "style_path=" << m_styleName;
    file.close();
    // A full disk shows only here: the settings page must hear of it rather than lose the file silently.
    if (file.fail())
        failed();
}

// The keys of these accessors are not those of the file: "fastScan" here is `fast_scan` there,
// "style" is `style_path` and "editorWidth" is `window_width`. An unknown key throws.
bool Settings::getBool(const std::string& key) const
{
    if (key == "fastScan")
        return m_fastScan;
    VARDUN_THROW(IllegalStateException, "Key: " + key + " not found.");
}

void Settings::setBool(const std::string& key, bool value)
{
    if (key != "fastScan")
        VARDUN_THROW(IllegalStateException, "Key: " + key + " not found.");
    m_fastScan = value;
}

std::string Settings::getString(const std::string& key) const
{
    if (key == "version") {
        static const std::string version = buildVersionString();
        return version;
    }
    VARDUN_THROW(IllegalStateException, "Key: " + key + " not found.");
}

void Settings::setString(const std::string& key, const std::string& value)
{
    if (key != "style")
        VARDUN_THROW(IllegalStateException, "Key: " + key + " not found.");
    if (!isValidStyleName(value))
        VARDUN_THROW(IllegalArgumentException, "invalid style name: " + value);
    m_styleName = value;
}

int Settings::getInt(const std::string& key) const
{
    if (key == "editorWidth")
        return static_cast<int>(m_editorWidth);
    if (key == "editorHeight")
        return static_cast<int>(m_editorHeight);
    VARDUN_THROW(IllegalStateException, "Key: " + key + " not found.");
}

void Settings::setInt(const std::string& key, int value)
{
    // Out-of-range numbers are clamped here, zero included; the fallback to the default size
    // applies to values read from the file.
    if (key == "editorWidth")
        m_editorWidth = clampEditorSize(value);
    else if (key == "editorHeight")
        m_editorHeight = clampEditorSize(value);
    else
        VARDUN_THROW(IllegalStateException, "Key: " + key + " not found.");
}

bool Settings::isValidStyleName(const std::string& name)
{
    // Keeps the name to a single folder below the styles folder, since getStylePath() appends it
    // unchecked. The test is on plain text, so "a..b" is refused as well.
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
}

std::string Settings::getStylesFolder() const
{
    return m_baseFolder + "/styles";
}

std::string Settings::getStylePath() const
{
    return getStylesFolder() + "/" + m_styleName;
}

void Settings::getStyleNames(std::list<std::string>& names) const
{
    struct PreviewFinder : vardun::com::IWalkerVisitor {
        std::string root;
        std::list<std::string>& found;
        PreviewFinder(std::string r, std::list<std::string>& f) : root(std::move(r)), found(f) {}
        bool enterFolder(const std::string&) override { return true; }
        void visitFile(const std::string& path) override
        {
            const fs::path file(path);
            // A style is any folder below the root that holds a preview.svg; one lying directly in
            // the root does not count. What is added is the folder's path, not its bare name, and
            // entries already in the list stay.
            if (file.filename() == "preview.svg" && file.parent_path() != fs::path(root))
                found.push_back(file.parent_path().string());
        }
    };
    PreviewFinder finder(getStylesFolder(), names);
    vardun::com::walkFolder(getStylesFolder(), finder);
}

std::string Settings::getInitScriptPath() const
{
    return absoluteText(m_baseFolder + "/scripts/" + kProduct + "-init.lua");
}

std::string Settings::getInitLogPath() const
{
    return absoluteText(m_baseFolder + "/" + "init_plug.log");
}

std::string Settings::getLogFilePath() const
{
    return absoluteText(m_baseFolder + "/" + kProduct + ".log");
}

std::string Settings::getDbDumpPath() const
{
    // The name is filled in by init(); before that the path ends at the folder.
    return absoluteText(m_baseFolder + "/" + m_dbDumpName);
}

std::set<std::string> Settings::getPluginFolders() const
{
    std::lock_guard lock(m_foldersMutex);
    return m_pluginFolders;
}

bool Settings::addPluginFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    fs::path path(folder);
    // A relative folder is taken from the module folder, not from the working directory: with the
    // base "/opt/p", "vst" becomes "/opt/p/vst".
    if (!path.has_root_name() && !path.has_root_directory())
        path = fs::absolute(fs::path(m_baseFolder)) / path;
    const auto text = path.string();
    const auto candidate = withoutTrailingSeparator(text);
    // Held over both the check and the insertion, so two threads cannot each add one of two nested
    // folders.
    std::lock_guard lock(m_foldersMutex);
    for (const auto& existing : m_pluginFolders) {
        const auto elder = withoutTrailingSeparator(existing);
        // Nesting is refused in both directions: with "/vst" in the set, "/vst/synth" throws as a
        // subfolder, and the reverse throws as a parent. The set is unchanged after a throw.
        if (isProperAncestor(elder, candidate))
            QEB_THROW(com::qebError::SettingsException, text + " is subfolder of " + existing);
        if (isProperAncestor(candidate, elder))
            QEB_THROW(com::qebError::SettingsException, text + " is parent folder of " + existing);
    }
    // False when the same text is already in the set.
    return m_pluginFolders.insert(text).second;
}

bool Settings::removePluginFolder(const std::string& folder)
{
    std::lock_guard lock(m_foldersMutex);
    // Matches the stored text exactly, so a folder added by a relative path has to be removed by
    // the full path that getPluginFolders() reports.
    return m_pluginFolders.erase(folder) > 0;
}

}  // namespace com
