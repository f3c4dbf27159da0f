#pragma once
// What the scan helper (the bridge program's scan mode) tells the scanning process about one
// plug-in file, and its form on the pipe between them: records "KEY LENGTH\n" + LENGTH bytes + "\n",
// closed by the record "end". A text that does not end with it, or whose records do not parse
// (the helper died while writing, or a plug-in wrote into the pipe), is no answer at all.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "processing/hosting/PluginInfo.h"

namespace com {

struct ProbeAnswer {
    enum class Outcome { kProbed, kShell, kFailed };

    /// The most bytes an answer may take, and the most classes of a shell.
    static constexpr std::size_t kMaxBytes = 1 << 20;
    static constexpr std::size_t kMaxClasses = 4096;

    Outcome outcome = Outcome::kFailed;
    /// kProbed: name, vendor, uidX, plugin_type, is_synth and access as the probe filled them.
    processing::PluginInfo info;
    /// kShell: the module's plug-ins, each (id text, name).
    std::vector<std::pair<std::string, std::string>> classes;
    /// kFailed: why; kProbed with access 2: why the plug-in did not load (may be empty).
    std::string reason;

    std::string encode() const;
    /// The answer of `text`; none when it is not one whole answer within the limits above.
    static std::optional<ProbeAnswer> decode(std::string_view text);
};

}  // namespace com
