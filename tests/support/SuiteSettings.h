#pragma once
// A settings folder of the test program's own, made once per process: the module is started on it
// with the build's styles linked in, and it is removed when the program ends.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"

namespace corvane::test {

/// The folder (temp/PREFIX_PID); the first call starts the module on it.
inline const std::filesystem::path& suiteSettings(const std::string& prefix)
{
    namespace fs = std::filesystem;
    struct Folder {
        fs::path path;
        ~Folder()
        {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    };
    static const Folder base{[&] {
        const fs::path folder = fs::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::create_directory_symlink(fs::path(CORVANE_DIST_DIR) / "styles", folder / "styles");
        ::com::initiateModule(::com::getModuleHandle(), folder.string());
        return folder;
    }()};
    return base.path;
}

}  // namespace corvane::test
