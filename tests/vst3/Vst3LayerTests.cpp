// Our VST 3 interface layer: interface ids as Linux builds lay them out, texts between UTF-16 fields
// and UTF-8, class id texts and the memory stream a plug-in writes its state into.
#include <gtest/gtest.h>

#include "platform/vst3/Fuid.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/MemoryStream.h"
#include "platform/vst3/Vst3Strings.h"

namespace {

namespace vst3 = platform::vst3;

TEST(Vst3Layer, interfaceIdsAreTheWordsBytesFromTheMostSignificantDown)
{
    // The nonzero bytes lie only in the last eight, so this id alone does not show how the leading
    // words are ordered.
    const unsigned char unknown[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(std::memcmp(vst3::FUnknown::iid.bytes, unknown, 16), 0);
    // The first word's top byte comes first. A layout with that word in little-endian order would
    // have 0xE8 at index 3. The cast keeps a byte above 0x7F from comparing as negative where char
    // is signed.
    EXPECT_EQ(static_cast<unsigned char>(vst3::IComponent::iid.bytes[0]), 0xE8);
    EXPECT_EQ(static_cast<unsigned char>(vst3::IComponent::iid.bytes[3]), 0x31);
    EXPECT_FALSE(vst3::IComponent::iid.matches(vst3::IEditController::iid.bytes));
}

TEST(Vst3Layer, utf16FieldsBecomeUtf8CutOnACharacterBoundary)
{
    struct Case {
        std::u16string field;
        // Counted in UTF-8 bytes, not characters: "ab" plus a two-byte character needs 4, so a
        // limit of 3 leaves "ab".
        std::size_t maxBytes;
        std::string expected;
    };
    const Case cases[] = {
        {u"Gain", 127, "Gain"},
        {u"Grün €", 127, "Gr\xC3\xBCn \xE2\x82\xAC"},
        {u"a\U0001F3B9b", 127, "a\xF0\x9F\x8E\xB9" "b"},
        {u"ab\u00FC", 3, "ab"},          // the two-byte character does not fit whole
        {u"x\U0001F3B9", 4, "x"},        // nor does the four-byte one
        {std::u16string(u"a") + char16_t(0xD800) + u"b", 127, "a\xEF\xBF\xBD" "b"},  // unpaired surrogate
    };
    for (const auto& c : cases) {
        // Zero-filled first, so the copied text, which brings no terminator, ends where it should.
        vst3::String128 field{};
        std::copy(c.field.begin(), c.field.end(), field);
        EXPECT_EQ(vst3::toUtf8(field, 128, c.maxBytes), c.expected);
    }
    // A field without its terminating zero ends at its capacity; 127 bytes at most by default.
    vst3::String128 full;
    // All 128 units are set, so only the capacity passed in can stop the reading.
    std::fill(std::begin(full), std::end(full), u'z');
    EXPECT_EQ(vst3::toUtf8(full, 128), std::string(127, 'z'));
}

TEST(Vst3Layer, utf8TextsFillAFieldWithItsZero)
{
    vst3::String128 field;
    vst3::toUtf16("Grün", field, 128);
    EXPECT_EQ(std::u16string(field), u"Grün");
    char16_t small[4];
    // Four units hold three characters and the zero.
    vst3::toUtf16("abcdef", small, 4);
    EXPECT_EQ(std::u16string(small), u"abc");
    // `small` still holds "abc": without a zero written after the replacement character, the old
    // 'c' would show behind it.
    vst3::toUtf16("a\xFF", small, 4);  // an invalid byte
    EXPECT_EQ(std::u16string(small), u"a\uFFFD");
}

TEST(Vst3Layer, classIdTextsHaveExactly32HexadecimalDigits)
{
    // Lower-case digits are accepted, and toString() gives them back in upper case.
    const auto id = vst3::Fuid::fromString("436f7276476161e31507266f63000001");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->toString(), "436F7276476161E31507266F63000001");
    // Among these are 31 digits, 33 digits, and 32 characters ending in a letter that is no
    // hexadecimal digit.
    for (const char* bad : {"", "436F", "436F7276476161E31507266F6300000", "436F7276476161E31507266F630000011",
                            "430W4151213629P42543152U4974201E", "../../../etc/passwd00000000000000"})
        EXPECT_FALSE(vst3::Fuid::fromString(bad)) << bad;
    EXPECT_FALSE(vst3::Fuid{}.isValid());
}

TEST(Vst3Layer, theMemoryStreamRefusesWhatLiesOutsideItsBytes)
{
    vst3::MemoryStream stream;
    char data[] = "state";
    vst3::int32 done = 0;
    EXPECT_EQ(stream.write(data, 5, &done), vst3::kResultOk);
    EXPECT_EQ(done, 5);
    EXPECT_EQ(stream.write(nullptr, 3, &done), vst3::kInvalidArgument);
    EXPECT_EQ(stream.write(data, -1, &done), vst3::kInvalidArgument);
    vst3::int64 position = 0;
    EXPECT_EQ(stream.seek(-1, vst3::IBStream::kIBSeekSet, &position), vst3::kInvalidArgument);
    // Five bytes are stored, so 6 lies past the end.
    EXPECT_EQ(stream.seek(6, vst3::IBStream::kIBSeekSet, &position), vst3::kInvalidArgument);
    // End plus the largest offset would overflow a 64-bit position; it must be refused and not
    // wrap round.
    EXPECT_EQ(stream.seek(std::numeric_limits<vst3::int64>::max(), vst3::IBStream::kIBSeekEnd, &position),
              vst3::kInvalidArgument);
    EXPECT_EQ(stream.seek(1, vst3::IBStream::kIBSeekSet, &position), vst3::kResultOk);
    char back[16] = {};
    // Asking for more than is left is no error: 16 wanted from position 1 gives 4, and at the end
    // a read gives 0, both with kResultOk. Callers must look at the count.
    EXPECT_EQ(stream.read(back, 16, &done), vst3::kResultOk);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(std::string(back), "tate");
    EXPECT_EQ(stream.read(back, 4, &done), vst3::kResultOk);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(stream.read(back, -4, &done), vst3::kInvalidArgument);
}

}  // namespace
