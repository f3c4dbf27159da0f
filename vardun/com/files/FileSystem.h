#pragma once
// The file-system questions of the operating-system layer: is this a folder, is this a plug-in,
// and the depth-first folder walk that the plug-in collection and the style list use.

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>

#include "vardun/com/files/IWalkerVisitor.h"

namespace vardun::com {

/// True when `path` names an existing folder (symlinks followed). Any thread.
bool isDirectory(const std::string& path);

/// True when the file name ends in ".so" (a VST 2 module), ".vst3" (a VST 3 bundle) or ".lua"
/// (a script), compared exactly: the extension is the part from the last point of the file name.
bool isPluginFile(const std::string& path);

/// The whole content of the regular file at `path` (symlinks followed), read with at most
/// `maxBytes` bytes. Anything else gives nothing: a missing file, a folder, a FIFO or a device
/// (opened without waiting for a writer and never read), a file larger than `maxBytes`, a read
/// error. Style documents, style sheets, images and the settings file are read this way, so that a
/// FIFO or /dev/zero named as one cannot stop the thread that reads it. With `refusal`, why nothing
/// was read ("is a FIFO, not a regular file", "is larger than N bytes", the system's error text).
/// Any thread.
std::optional<std::string> readRegularFile(const std::string& path, std::size_t maxBytes,
                                           std::string* refusal = nullptr);

/// The most a style document, style sheet or image file may hold (64 MiB).
inline constexpr std::size_t kMaxStyleFileBytes = std::size_t(64) << 20;

/// Walks `folder` depth first in the order the file system lists the entries. Each folder is offered
/// to `visitor.enterFolder` and walked when it answers true; every other entry goes to `visitFile`.
/// A folder named like a plug-in (a ".vst3" bundle) is handed to `visitFile` and not entered.
/// Links to folders are followed under the link's path; a folder (by device and inode) is walked
/// once per walk, so a link loop ends and a folder linked twice is seen once. A link to a file is
/// handed over as that file under the link's path. Unreadable folders are skipped. A missing `folder` calls nothing. When `stop` is given and becomes true the walk ends
/// before the next entry. Any thread.
void walkFolder(const std::string& folder, IWalkerVisitor& visitor, const std::atomic<bool>* stop = nullptr);

}  // namespace vardun::com
