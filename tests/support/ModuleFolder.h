#pragma once
// A distribution folder of a test's own for the real corvane.so: the module finds its folder (and so
// its settings, styles and the corvane-init.lua of its scripts folder) through its own file, so a
// symbolic link to the built module would lead back to the build's folder. The module is hard-linked where the file
// system allows and copied elsewhere; the styles are linked or copied; the scripts folder is made.

#include <filesystem>

namespace corvane::test {

enum class StylesIn { Link, Copy };

/// Fills `folder` (made if missing) from the build's dist folder `dist`; the module's path.
inline std::filesystem::path makeModuleFolder(const std::filesystem::path& folder, const std::filesystem::path& dist,
                                              StylesIn styles = StylesIn::Link)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder / "scripts");
    std::error_code error;
    fs::create_hard_link(dist / "corvane.so", folder / "corvane.so", error);
    if (error)
        fs::copy_file(dist / "corvane.so", folder / "corvane.so");
    if (styles == StylesIn::Link)
        fs::create_directory_symlink(dist / "styles", folder / "styles");
    else
        fs::copy(dist / "styles", folder / "styles", fs::copy_options::recursive);
    return folder / "corvane.so";
}

}  // namespace corvane::test
