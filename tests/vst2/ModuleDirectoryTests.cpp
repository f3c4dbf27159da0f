#include <gtest/gtest.h>

#include <filesystem>

#include "com/ModuleDirectory.h"

namespace {

TEST(ModuleDirectory, isTheFolderOfTheFileThisCodeIsLinkedInto)
{
    // In the shared core library here; in the product, in the plug-in module.
    const auto expected = std::filesystem::canonical(CORVANE_CORE_LIBRARY).parent_path();
    EXPECT_EQ(std::filesystem::canonical(com::getModuleDirectory()), expected);
    EXPECT_TRUE(std::filesystem::path(com::getModuleDirectory()).is_absolute());
}

}  // namespace
