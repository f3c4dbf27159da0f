#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <streambuf>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <list>
#include <utility>
#include <vector>

#include <sys/resource.h>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "com/qebError/QEBError.h"
#include "fuzz/FuzzInput.h"
#include "processing/StateInputArchive.h"
#include "processing/base/BlockMemory.h"
#include "processing/base/PObject.h"
#include "processing/node/NOPNode.h"
#include "state/StateRig.h"

namespace {

using namespace corvane::test;

// Chunks whose archive bookkeeping numbers (class and object numbers) were changed: the archive
// library would use an object as one of another class or index its tables with them.
class ArchiveNumberTest : public ::testing::Test {
protected:
    ScriptedDialogs::Scope dialogs;
    FakeHost host;
};

// Every input the setChunk fuzzer or the chunk sweep (tools/sweep) found to crash the plug-in, replayed
// on the fuzzer's own circuit: a whole chunk, or (odd first byte) bytes that overwrite its chunk.
TEST_F(ArchiveNumberTest, theCrashInputsAreRefused)
{
    auto source = makeStatePlug();
    corvane::fuzz::buildFuzzCircuit(*source->getModelController());
    const std::string valid = chunkOf(*source);
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CORVANE_SOURCE_DIR "/fuzz/crashes")) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        const auto* data = reinterpret_cast<const std::uint8_t*>(input.data());
        const std::string chunk = corvane::fuzz::overwritesChunk(data, input.size())
                                      ? corvane::fuzz::overwrite(valid, data, input.size())
                                      : input;
        ASSERT_NE(chunk, valid) << entry.path();
        auto plug = makeStatePlug();
        corvane::fuzz::buildFuzzCircuit(*plug->getModelController());
        expectRefused(*plug, chunk, entry.path().filename().string());
        ++replayed;
    }
    EXPECT_GE(replayed, 1);
}

TEST_F(ArchiveNumberTest, changedClassAndObjectNumbersAreRefused)
{
    auto source = makeStatePlug();
    buildCircuit(*source);
    const std::string good = chunkOf(*source);
    // The first host parameter: a pointer of the parameter class (number 1, then its tracking and
    // version), object number 10 on its own line, then the parameter's own object and name.
    // Objects 0 (the host information adapter) and 9 (the terminator node) are of other classes.
    const std::string first = " 1 1 1\n10\n11 11 host par. 1 ";
    const auto at = good.find(first);
    ASSERT_NE(at, std::string::npos);
    auto changed = [&](const std::string& replacement) {
        return good.substr(0, at) + replacement + good.substr(at + first.size());
    };
    struct Case {
        const char* name;
        std::string chunk;
    };
    for (const Case& c : {Case{"reference to the host information", changed(" 1 1 1\n0\n11 11 host par. 1 ")},
                          Case{"reference to a node", changed(" 1 1 1\n9\n11 11 host par. 1 ")},
                          Case{"object number past the next", changed(" 1 1 1\n12\n11 11 host par. 1 ")},
                          Case{"negative class number", changed(" -7 1 1\n10\n11 11 host par. 1 ")}}) {
        auto plug = makeStatePlug();
        buildCircuit(*plug);
        expectRefused(*plug, c.chunk, c.name);
    }

    // The unchanged chunk still loads, with no box.
    ScriptedDialogs::Scope boxes;
    auto plug = makeStatePlug();
    EXPECT_EQ(load(*plug, good), static_cast<std::int32_t>(good.size()));
    EXPECT_TRUE(boxes->requests().empty());
    EXPECT_EQ(describe(*plug->getGraph()), describe(*source->getGraph()));
}

}  // namespace

namespace {

// Reads a list of words with the address space capped at 512 MB; exits 0 when the archive refuses
// the text, 2 on any other exception, 1 when it was read.
[[noreturn]] void readCapped(const std::string& text)
{
    const rlim_t cap = rlim_t{512} << 20;
    const rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
    try {
        std::istringstream in(text);
        kel::processing::StateInputArchive archive(in);
        std::list<std::string> read;
        archive >> read;
    } catch (const boost::archive::archive_exception&) {
        std::_Exit(0);
    } catch (...) {
        std::_Exit(2);
    }
    std::_Exit(1);
}

// Sizes are read before what they count is allocated: none may exceed the text that remains. Each
// damaged text is read in a child process with its address space capped, so a reader that allocates
// what the size says ends in std::bad_alloc there instead of exhausting the machine.
TEST(StateInputArchive, aSizeLargerThanTheRemainingTextIsRefused)
{
    std::list<std::string> words{"one", "two", "three"};
    std::ostringstream out;
    {
        boost::archive::text_oarchive archive(out);
        archive << words;
    }
    const std::string good = out.str();
    {
        std::istringstream in(good);
        kel::processing::StateInputArchive archive(in);
        std::list<std::string> read;
        archive >> read;
        EXPECT_EQ(read, words);
    }
    // The list's count 3, its item version 0, then each word's length and text.
    struct Case {
        const char* name;
        std::string from, to;
    };
    for (const Case& c : {Case{"negative count", " 3 0 3 one", " -2 0 3 one"},
                          Case{"count past the text", " 3 0 3 one", " 100000000 0 3 one"},
                          Case{"string length past the text", " 3 one", " 4000000000 one"}}) {
        std::string chunk = good;
        const auto at = chunk.find(c.from);
        ASSERT_NE(at, std::string::npos) << good;
        chunk.replace(at, c.from.size(), c.to);
        EXPECT_EXIT(readCapped(chunk), ::testing::ExitedWithCode(0), "") << c.name;
    }
}

/// A stream buffer that hands out its text `piece` characters at a time, as a file or a pipe may:
/// a number can begin in one get area and end in a later one.
class PiecewiseBuffer : public std::streambuf {
public:
    PiecewiseBuffer(std::string text, std::size_t piece)
        : m_text(std::move(text)), m_piece(piece)
    {
        setg(m_text.data(), m_text.data(), m_text.data());
    }

protected:
    int_type underflow() override
    {
        char* next = egptr();
        char* const end = m_text.data() + m_text.size();
        if (next == end)
            return traits_type::eof();
        setg(m_text.data(), next, next + std::min(m_piece, static_cast<std::size_t>(end - next)));
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string m_text;
    std::size_t m_piece;
};

/// What a reader makes of `number` followed by a marker: refused, or the value's bytes and the
/// marker read after it (where the number's text ended). `piece` > 0 reads the text through a
/// PiecewiseBuffer of that piece size.
template <class Archive, class Value>
std::string readNumber(const std::string& header, const std::string& number, std::size_t piece = 0)
{
    const std::string text = header + " " + number + " 77";
    std::istringstream whole(text);
    PiecewiseBuffer pieces(text, piece);
    std::istream inPieces(&pieces);
    std::istream& in = piece == 0 ? static_cast<std::istream&>(whole) : inPieces;
    Archive archive(in);
    Value value{};
    int marker = 0;
    try {
        archive >> value;
    } catch (const boost::archive::archive_exception&) {
        return "refused";
    }
    try {
        archive >> marker;
    } catch (const boost::archive::archive_exception&) {
        marker = -1;
    }
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes + " then " + std::to_string(marker);
}

template <class Value>
void expectReadAsTheStandardParserReads(const std::string& header, const std::vector<std::string>& numbers)
{
    for (const std::string& number : numbers) {
        const std::string standard = readNumber<boost::archive::text_iarchive, Value>(header, number);
        EXPECT_EQ((readNumber<kel::processing::StateInputArchive, Value>(header, number)), standard)
            << "\"" << number << "\" as " << typeid(Value).name();
        // The same through get areas of 1, 3 and 7 characters: numbers cut at every place.
        for (const std::size_t piece : {1, 3, 7})
            EXPECT_EQ((readNumber<kel::processing::StateInputArchive, Value>(header, number, piece)), standard)
                << "\"" << number << "\" as " << typeid(Value).name() << " in pieces of " << piece;
    }
}

template <class Value>
std::vector<std::string> writtenRandomly(int count)
{
    std::mt19937_64 random(20261219);
    std::vector<std::string> written;
    std::ostringstream out;
    boost::archive::text_oarchive archive(out, boost::archive::no_header);
    for (int i = 0; i < count; ++i) {
        using Bits = std::conditional_t<sizeof(Value) == 4, std::uint32_t, std::uint64_t>;
        const Bits bits = static_cast<Bits>(random());
        Value value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value))
            archive << value;
    }
    std::istringstream words(out.str());
    for (std::string word; words >> word;)
        written.push_back(word);
    return written;
}

// The state reader has a number parser of its own: every text reads as the standard parser of the C
// locale reads it, to the last bit of the value, refused where that one refuses, and stops where it
// stops: numbers the archive writes, the edges of each type, and texts no writer produces.
TEST(StateInputArchive, numbersReadExactlyAsTheStandardParserReadsThem)
{
    std::ostringstream out;
    { boost::archive::text_oarchive archive(out); }
    const std::string header = out.str();

    const std::vector<std::string> integers{
        "0", "-0", "+5", "007", "-12", "32767", "32768", "-32768", "-32769", "65535", "65536", "2147483647",
        "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296", "-1", "9223372036854775807",
        "9223372036854775808", "-9223372036854775808", "-9223372036854775809", "18446744073709551615",
        "18446744073709551616", "99999999999999999999999", "0x10", "12abc", "-", "+", "--1", "1.5", "abc", ""};
    expectReadAsTheStandardParserReads<short>(header, integers);
    expectReadAsTheStandardParserReads<unsigned short>(header, integers);
    expectReadAsTheStandardParserReads<int>(header, integers);
    expectReadAsTheStandardParserReads<unsigned int>(header, integers);
    expectReadAsTheStandardParserReads<long>(header, integers);
    expectReadAsTheStandardParserReads<long long>(header, integers);
    expectReadAsTheStandardParserReads<unsigned long long>(header, integers);

    std::vector<std::string> floats{
        "0", "-0", "1", "-1.5", "+1.5", ".5", "5.", "-.5e1", "00001.5", "1e5", "1E5", "1e+05", "1e-05",
        "1.5e-3.2", "1e", "1e+", "1e-", "e5", ".", "-", "1..2", "1e5e5", "inf", "-inf", "nan", "-nan",
        "infinity", "0x1p3", "1,5", "3.40282347e+38", "3.40282357e+38", "-3.40282357e+38", "1e39", "-1e39",
        "1.17549435e-38", "1.40129846e-45", "7e-46", "1e-50", "1.7976931348623157e+308", "1.8e308",
        "-1.8e308", "2.2250738585072014e-308", "4.9406564584124654e-324", "2.4703282292062328e-324",
        "2.4703282292062327e-324", "1e-400", "1.00000000000000011102230246251565404236316680908203125",
        "0.1234567890123456789012345678901234567890123456789012345678901234567890123456789",
        "1" + std::string(400, '0'), "0." + std::string(400, '0') + "1"};
    for (const std::string& written : writtenRandomly<float>(300))
        floats.push_back(written);
    for (const std::string& written : writtenRandomly<double>(300))
        floats.push_back(written);
    expectReadAsTheStandardParserReads<float>(header, floats);
    expectReadAsTheStandardParserReads<double>(header, floats);
}

}  // namespace

namespace {

struct Member {
    int x = 0;
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        archive & x;
    }
};

// An object stored by value and then through a pointer: the writer refers back to it. The state
// reader accepts that only for a raw pointer read under a ValueReference, and never for a shared
// pointer, which would take ownership of the member.
TEST(StateInputArchive, aReferenceToAnObjectReadByValueNeedsTheReadersConsent)
{
    Member member{7};
    std::ostringstream out;
    {
        boost::archive::text_oarchive archive(out);
        Member* pointer = &member;
        archive << member << pointer;
    }
    {
        std::istringstream in(out.str());
        kel::processing::StateInputArchive archive(in);
        Member read;
        Member* back = nullptr;
        archive >> read;
        {
            const kel::processing::StateInputArchive::ValueReference consent(archive);
            archive >> back;
        }
        EXPECT_EQ(back, &read);
        EXPECT_EQ(read.x, 7);
    }
    {
        std::istringstream in(out.str());
        kel::processing::StateInputArchive archive(in);
        Member read;
        Member* back = nullptr;
        archive >> read;
        EXPECT_THROW(archive >> back, com::qebError::SerializationError);
    }
    std::ostringstream shared;
    {
        boost::archive::text_oarchive archive(shared);
        const std::shared_ptr<Member> pointer(&member, [](Member*) {});
        archive << member << pointer;
    }
    std::istringstream in(shared.str());
    kel::processing::StateInputArchive archive(in);
    Member read;
    std::shared_ptr<Member> back;
    archive >> read;
    EXPECT_THROW(archive >> back, com::qebError::SerializationError);
}

// A damaged state can stand a reference to an earlier object where a base's fields belong: the
// library then skips that base (here a node's named base, read first), and the node fails later in
// its own fields. The half-read node goes with the failed archive: the block memory the graph's
// objects come from holds what it held before (in the AddressSanitizer build, LeakSanitizer checks
// the same at the end).
TEST(StateInputArchive, aNodeWhoseBaseIsSkippedGoesWithTheFailedArchive)
{
    std::ostringstream out;
    {
        boost::archive::text_oarchive archive(out);
        archive.register_type<processing::NOPNode>();
        const std::shared_ptr<processing::ProcessorNode> first = processing::makeObject<processing::NOPNode>("first");
        const std::shared_ptr<processing::ProcessorNode> second = processing::makeObject<processing::NOPNode>("second");
        archive << first << second;
    }
    // The second node's named base is object 3, its name follows; object 1 is the first node's.
    const std::string good = out.str();
    const auto base = good.find("\n3 6 second");
    ASSERT_NE(base, std::string::npos) << good;

    const auto read = [](const std::string& text) {
        std::istringstream in(text);
        kel::processing::StateInputArchive archive(in);
        archive.register_type<processing::NOPNode>();
        std::shared_ptr<processing::ProcessorNode> first;
        std::shared_ptr<processing::ProcessorNode> second;
        archive >> first >> second;
        return second ? second->getName() : std::string();
    };
    ASSERT_EQ(read(good), "second");

    const std::size_t before = processing::BlockMemory::bytesInUse();
    // The base skipped, the name's length is read as the count of frame copies: -1 is refused.
    std::string damaged = good;
    damaged.replace(base, 4, "\n1 -1");
    EXPECT_THROW(read(damaged), com::qebError::SerializationError);
    EXPECT_EQ(processing::BlockMemory::bytesInUse(), before);
}

}  // namespace
