#pragma once
// The name of every object that is created by name: "kel.<domain>.<group>.<type>" followed by an
// optional count pair "(in, out)" and an optional argument "('text')". A plain value: copyable,
// comparable, no shared state. Also the plug-in location ("<module file>@<plug-in id>") and the
// folder containment test used by the plug-in folder settings.
//
// Addresses arrive from scripts, the browser, the database and state files, so parsing never throws:
// text that does not match the grammar gives UNDEFINED. The writer escapes the argument (see
// operator<<) so that every argument reads back unchanged.

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

#include <boost/filesystem/path.hpp>

namespace kel::processing {

class ObjectAddress {
public:
    /// Parses `text`; text that does not match the address grammar gives UNDEFINED. Never throws.
    explicit ObjectAddress(const std::string& text = std::string());

    ObjectAddress(const ObjectAddress&) = default;
    ObjectAddress& operator=(const ObjectAddress&) = default;
    ObjectAddress(ObjectAddress&&) noexcept = default;
    ObjectAddress& operator=(ObjectAddress&&) noexcept = default;

    /// Equal when all six fields are equal (texts byte by byte).
    bool operator==(const ObjectAddress& other) const = default;
    /// Ordered field by field, in declaration order.
    auto operator<=>(const ObjectAddress& other) const = default;

    /// The text form; empty for UNDEFINED.
    std::string toString() const;

    /// Empty texts and both counts -1: the result of every failed parse.
    static const ObjectAddress UNDEFINED;

    std::string domain;
    std::string group;
    std::string type;
    std::int32_t inputs = -1;
    std::int32_t outputs = -1;
    std::string argument;
};

/// Writes the text form of `address` (nothing for UNDEFINED). Inside the argument a backslash
/// precedes every quote and parenthesis, and every backslash that would otherwise be read as such
/// an escape, so that the argument cannot end early or change the address's structure; a plain
/// location such as C:\plugins\synth.so is written unchanged.
std::ostream& operator<<(std::ostream& out, const ObjectAddress& address);

/// "<location>@<id>", or the location alone when `id` is empty.
std::string makePluginLocation(const std::string& location, const std::string& id);

/// Splits at the last "@" that is followed only by name characters up to the end of the text (or
/// of its first line); without one, (the whole text, empty id).
std::pair<std::string, std::string> splitPluginLocation(const std::string& text);

/// The file name of a location without folder and extension ("/p/3BandEQ-vst.so" -> "3BandEQ-vst").
std::string pluginNameFromLocation(const std::string& location);

/// True when `path` lies strictly inside `folder` at any depth. Folders are compared by file
/// identity, never by text; `path` and the folders between it and `folder` need not exist. Raises
/// boost::filesystem::filesystem_error when two paths it compares both cannot be opened.
bool folderContains(const boost::filesystem::path& folder, const boost::filesystem::path& path);

}  // namespace kel::processing
