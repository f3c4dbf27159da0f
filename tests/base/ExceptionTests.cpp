/*
 * Checks the texts and source locations carried by two exception families. The one under vardun
 * reports the bare message from what and keeps its line as a string, while the one under qebError
 * builds message, source and line into a single text and keeps the line as a number. Both throw
 * macros fill in the location from the place where they are used.
 */
#include <gtest/gtest.h>

#include "com/qebError/QEBError.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

TEST(Exceptions, InHouseWhatIsTheBareMessage)
{
    const vardun::com::exceptions::IllegalStateException e("Key: x not found.", "com/Settings", "12");
    EXPECT_STREQ(e.what(), "Key: x not found.");
    EXPECT_EQ(e.getSourceFile(), "com/Settings");
    EXPECT_EQ(e.getLine(), "12");
}

TEST(Exceptions, QebErrorFormatsMessageSourceAndLine)
{
    const com::qebError::OwnerLock e("Object owned by another Graph.", "processing/Graph", 7);
    EXPECT_STREQ(e.what(), "! Exception: Object owned by another Graph. throwed in: source:processing/Graph line:7");
}

TEST(Exceptions, CopyOfFormattedQebErrorFormatsTheSameText)
{
    const com::qebError::InvalidBlockSize original("Invalid blockSize: 0", "processing/Graph", 42);
    const std::string first = original.what();
    // Copied after the first call to what, so an exception whose text has already been asked for
    // gets copied.
    const com::qebError::InvalidBlockSize copy(original);
    EXPECT_EQ(first, copy.what());
    const std::string again = copy.what();
    EXPECT_EQ(first, again);
}

TEST(Exceptions, ThrowMacrosNameTheSourceRelativeToTheRootWithoutExtension)
{
    try {
        QEB_THROW(com::qebError::StackUnderflow, "StackUnderflow");
    } catch (const com::qebError::QEBError& e) {
        EXPECT_EQ(e.getSourceFile(), "tests/base/ExceptionTests");
        EXPECT_GT(e.getLine(), 0);
    }
    try {
        VARDUN_THROW(vardun::com::exceptions::IllegalArgumentException, "bad");
    } catch (const vardun::com::Exception& e) {
        EXPECT_EQ(e.getSourceFile(), "tests/base/ExceptionTests");
        EXPECT_STREQ(e.what(), "bad");
    }
}

TEST(Exceptions, SourceNameKeepsDotsInFolders)
{
    // The dot belongs to a folder, so nothing is cut off; the last part has no extension.
    EXPECT_EQ(vardun::com::sourceName("a.b/c"), "a.b/c");
    EXPECT_EQ(vardun::com::sourceName("processing/Graph.cpp"), "processing/Graph");
    EXPECT_EQ(vardun::com::sourceName("../../processing/Graph.cpp"), "processing/Graph");
}

}  // namespace
