#include <gtest/gtest.h>

#include <filesystem>

#include "com/ModuleDirectory.h"

namespace {

TEST(ModuleDirectory, isTheFolderOfTheFileThisCodeIsLinkedInto)
{
    // Linked into the test program here; in the product, into the plug-in module.
    const auto expected = std::filesystem::canonical("/proc/self/exe").parent_path();
    EXPECT_EQ(std::filesystem::canonical(com::getModuleDirectory()), expected);
    EXPECT_TRUE(std::filesystem::path(com::getModuleDirectory()).is_absolute());
}

}  // namespace
