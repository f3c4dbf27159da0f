#pragma once
// Helpers of the SVG document tests: building documents from text and files, finding elements and
// reading their stored styles.

#include "vardun/tavik/svg/SvgBuilder.h"
#include "vardun/tavik/svg/SvgRoot.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace svg_test {

using vardun::tavik::svg::SvgRoot;

inline SvgRoot::Ptr buildText(const std::string& text)
{
    vardun::tavik::svg::SvgBuilder builder;
    return std::dynamic_pointer_cast<SvgRoot>(builder.buildString(text));
}

inline SvgRoot::Ptr buildFile(const std::string& path)
{
    vardun::tavik::svg::SvgBuilder builder;
    return std::dynamic_pointer_cast<SvgRoot>(builder.buildFile(path));
}

/// The element filed under "#" + id.
inline vardun::tavik::IDrawable::Ptr element(const SvgRoot::Ptr& root, const std::string& id)
{
    return root->getRelatedSceneGraph()->getElementById("#" + id);
}

/// The stored (own) style of the element filed under the id.
inline vardun::tavik::svg::Style styleOf(const SvgRoot::Ptr& root, const std::string& id)
{
    return root->getRelatedSceneGraph()->getStyle(element(root, id));
}

/// A fresh folder below the test temp folder, removed by the destructor.
struct TempFolder {
    explicit TempFolder(const std::string& name)
        : path(std::filesystem::path(::testing::TempDir()) / ("corvane_svg_" + name))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name, const std::string& content) const
    {
        const auto full = path / name;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << content;
        return full.string();
    }
    std::filesystem::path path;
};

}  // namespace svg_test
