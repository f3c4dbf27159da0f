#pragma once
// A distribution folder of a test's own for the host tool: corvane.so hard linked into it (copied
// where the file system refuses: through a symbolic link the module would find the build's folder
// as its own, with its settings and scripts), the build's styles linked, and an empty scripts folder
// for the test's start-up script.

#include <filesystem>

namespace corvane::test {

/// Fills `folder` (created when missing) from the distribution folder `dist`; the module's path.
inline std::filesystem::path makeModuleFolder(const std::filesystem::path& dist, const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder / "scripts");
    std::error_code error;
    fs::create_hard_link(dist / "corvane.so", folder / "corvane.so", error);
    if (error)
        fs::copy_file(dist / "corvane.so", folder / "corvane.so");
    fs::create_directory_symlink(dist / "styles", folder / "styles");
    return folder / "corvane.so";
}

}  // namespace corvane::test
