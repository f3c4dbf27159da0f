/*
 * Checks the text form of object addresses, the joining and splitting of plug-in locations, and
 * the test for a path lying inside a folder. Parsing is compared with a table of fixed texts and,
 * on random texts, with a regular expression that states the same grammar. Writing is checked
 * mainly by reading the result back, so parser and writer have to agree on escapes. The folder
 * tests work on a real directory tree, created before and deleted after each of them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include <boost/filesystem.hpp>
#include <boost/regex.hpp>

#include "processing/model/ObjectAddress.h"

namespace {

using kel::processing::ObjectAddress;

// Fills the fields directly, without the parser, so that expected values do not depend on the code
// being tested. In the calls below, -1 stands for an absent count and an empty string for an
// absent argument.
ObjectAddress make(std::string domain, std::string group, std::string type, int inputs, int outputs,
                   std::string argument)
{
    ObjectAddress a;
    a.domain = std::move(domain);
    a.group = std::move(group);
    a.type = std::move(type);
    a.inputs = inputs;
    a.outputs = outputs;
    a.argument = std::move(argument);
    return a;
}

// Puts all six fields into one text, such as [a|b|c|1|2|]. A failed comparison then prints every
// field, and the check does not rest on the address's own operator==.
std::string describe(const ObjectAddress& a)
{
    std::ostringstream out;
    out << '[' << a.domain << '|' << a.group << '|' << a.type << '|' << a.inputs << '|' << a.outputs << '|'
        << a.argument << ']';
    return out.str();
}

// ---- parsing ----------------------------------------------------------------------------------

struct ParseCase {
    std::string text;
    ObjectAddress expected;
};

// A match may start anywhere but must run to the end of the text or to a newline, form feed or
// carriage return. So "see kel.processing.internal.Pan" parses, while the same address with a
// trailing blank does not. Groups may repeat, and the last of each kind wins: (1, 2)(3, 4) leaves
// 3 and 4, and (1, 2)('x') keeps both the counts and the argument.
TEST(ObjectAddressParsing, TextsParseToTheirFields)
{
    const ObjectAddress U = ObjectAddress::UNDEFINED;
    // Counts have to fit 32 bits: 2147483647 is taken, 99999999999 is not. If the first count is
    // too large both stay -1; if only the second is, the first is kept, as in 3 and -1. The two
    // texts with a zero byte pass their length of 15, since the literal alone would be cut there.
    // Their results are those of the text before that byte: a plain address in one case, an
    // unclosed argument in the other.
    const std::vector<ParseCase> cases = {
        {"", U},
        {"kel.processing.internal.Volume", make("processing", "internal", "Volume", -1, -1, "")},
        {"kel.processing.internal.InputSwitch(4, 1)", make("processing", "internal", "InputSwitch", 4, 1, "")},
        {"kel.processing.internal.InputSwitch(4,1)", make("processing", "internal", "InputSwitch", 4, 1, "")},
        {"kel.processing.internal.InputSwitch( 4 , 1 )", make("processing", "internal", "InputSwitch", 4, 1, "")},
        {"kel.a.b.c(\t1\n,\r2\v)", make("a", "b", "c", 1, 2, "")},
        {"kel.processing.internal.InputSwitch(007, 1)", make("processing", "internal", "InputSwitch", 7, 1, "")},
        {"kel.processing.vst2x.Plugin('E:\\x.dll@12')", make("processing", "vst2x", "Plugin", -1, -1, "E:\\x.dll@12")},
        {"kel.processing.vst2x.Plugin( 'a b' )", make("processing", "vst2x", "Plugin", -1, -1, "a b")},
        {"kel.processing.vst2x.Plugin('')", make("processing", "vst2x", "Plugin", -1, -1, "")},
        {"kel.processing.internal.X(2, -1)", U},
        {"kel.processing.internal.Volume(1, 2)(3, 4)", make("processing", "internal", "Volume", 3, 4, "")},
        {"kel.processing.vst2x.Plugin(1, 2)('x')", make("processing", "vst2x", "Plugin", 1, 2, "x")},
        {"kel.a.b.c('a')('b')", make("a", "b", "c", -1, -1, "b")},
        {"kel.processing.Volume", U},
        {"kel.a.b.c.d", U},
        {"kel.processing.private_int.DCTester", U},
        {"KEL.a.b.c", U},
        {"kel.a.b.c(1)", U},
        {"kel.a.b.c('x'", U},
        {"see kel.processing.internal.Pan", make("processing", "internal", "Pan", -1, -1, "")},
        {"kel.a.b kel.c.d.e", make("c", "d", "e", -1, -1, "")},
        {"kel.processing.internal.Pan ", U},
        {"kel.processing.internal.Pan\nkel.x", make("processing", "internal", "Pan", -1, -1, "")},
        {"kel.processing.internal.Pan\r\nrest", make("processing", "internal", "Pan", -1, -1, "")},
        {"kel.processing.internal.Pan\f", make("processing", "internal", "Pan", -1, -1, "")},
        {"kel.a.b.c('x')\nkel.d.e.f('y')", make("a", "b", "c", -1, -1, "x")},
        {"kel.a.b.c('x\ny')", make("a", "b", "c", -1, -1, "x\ny")},
        // The argument is the shortest run that lets the rest match, so it may hold "')".
        {"kel.a.b.c('x')y')", make("a", "b", "c", -1, -1, "x')y")},
        {"kel.a.b.c('x')(1, 2)", make("a", "b", "c", 1, 2, "x")},
        {"kel.processing.internal.Volume(99999999999, 2)", make("processing", "internal", "Volume", -1, -1, "")},
        {"kel.processing.internal.Volume(3, 99999999999)", make("processing", "internal", "Volume", 3, -1, "")},
        {"kel.a.b.c(2147483647, 0)", make("a", "b", "c", 2147483647, 0, "")},
        {std::string("kel.a.b.c\0('x')", 15), make("a", "b", "c", -1, -1, "")},
        {std::string("kel.a.b.c('x\0')", 15), U},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(describe(ObjectAddress(c.text)), describe(c.expected)) << "text: " << c.text;
}

TEST(ObjectAddressParsing, EqualityNeedsAllSixFields)
{
    EXPECT_EQ(ObjectAddress("kel.processing.internal.Volume"), ObjectAddress("kel.processing.internal.Volume"));
    // Absent counts are -1, so an address without parentheses differs from one with zero inputs
    // and outputs.
    EXPECT_NE(ObjectAddress("kel.processing.internal.Volume"), ObjectAddress("kel.processing.internal.Volume(0, 0)"));
    EXPECT_NE(ObjectAddress("kel.a.b.c('x')"), ObjectAddress("kel.a.b.c('X')"));
    ObjectAddress a("kel.a.b.c");
    // Assigning an address to itself must not lose its strings.
    a = a;
    EXPECT_EQ(a, ObjectAddress("kel.a.b.c"));
}

// Many argument groups followed by a blank give a backtracking regular expression exponential
// work; the parser must stay linear and still answer.
TEST(ObjectAddressParsing, HostileGroupSequencesParseQuickly)
{
    // 2000 groups of five characters make a text of about 10000 characters.
    std::string groups;
    for (int i = 0; i < 2000; ++i)
        groups += "('x')";
    const auto start = std::chrono::steady_clock::now();
    // The blank at the end rules out each possible match, so the parser has to give up on all
    // groupings before it can answer.
    EXPECT_EQ(ObjectAddress("kel.a.b.c" + groups + " "), ObjectAddress::UNDEFINED);
    EXPECT_EQ(describe(ObjectAddress("kel.a.b.c" + groups)), describe(make("a", "b", "c", -1, -1, "x")));
    // Only the last group can reach the end, by taking the trailing "')" into its argument.
    EXPECT_EQ(ObjectAddress("kel.a.b.c" + groups + "')").argument, "x')");
    // One limit covers the three parses together. It is far more than linear work on such texts
    // needs, so a slow machine does not fail the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// The grammar as a regular expression, with the search semantics that the parser reproduces. Used
// only on short texts, where backtracking stays cheap.
ObjectAddress referenceParse(const std::string& text)
{
    // Lists the accepted blanks one by one, \x0B being the vertical tab, so that the class does
    // not depend on how the library defines white space.
    const std::string B = "[ \t\n\x0B\f\r]*";
    const std::string N = "([A-Za-z0-9-]+)";
    // Static, so the pattern is compiled once for the thousands of calls. The lazy *? takes the
    // shortest argument that lets the rest match, and the closing lookahead demands the end or a
    // line break without consuming it. A capture inside the repeated group keeps its last value,
    // which is why later groups win.
    static const boost::regex pattern("kel\\." + N + "\\." + N + "\\." + N + "(?:\\(" + B + "([0-9]+)" + B + "," +
                                      B + "([0-9]+)" + B + "\\)|\\(" + B + "'([\\s\\S]*?)'" + B +
                                      "\\))*(?=\\z|[\\n\\f\\r])");
    boost::smatch m;
    ObjectAddress a;
    if (text.empty() || !boost::regex_search(text, m, pattern))
        return a;
    a.domain = m.str(1);
    a.group = m.str(2);
    a.type = m.str(3);
    // If no count group matched, the stream holds a single blank, the first read fails and both
    // counts stay -1. For "3 99999999999" the first read gives 3 and the second fails, so outputs
    // stays -1.
    std::istringstream counts(m.str(4) + " " + m.str(5));
    // The 32-bit type sets the limit: reading a larger number into it fails.
    std::int32_t value = 0;
    if (counts >> value) {
        a.inputs = value;
        if (counts >> value)
            a.outputs = value;
    }
    a.argument = m.str(6);
    return a;
}

TEST(ObjectAddressParsing, AgreesWithTheGrammarOnRandomTexts)
{
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(20261217);
    // Limited to characters the grammar cares about, plus a few that break a match. With arbitrary
    // letters hardly any text would get past the address itself.
    const std::string tailAlphabet = "()',01 9\nx\r-";
    // Mixes heads that can match with ones that have too few or too many parts, so refusals are
    // compared as well.
    const std::vector<std::string> heads = {"kel.a.b.c", "kel.p.q-1.R", "x kel.a.b.c", "kel.a.b", "kel.a.b.c.d", ""};
    for (int i = 0; i < 20000; ++i) {
        std::string text = heads[random() % heads.size()];
        const int length = random() % 16;
        for (int k = 0; k < length; ++k)
            text += tailAlphabet[random() % tailAlphabet.size()];
        // About every fourth text gets another address at its end, which makes the search go on
        // after an earlier start has failed.
        if (random() % 4 == 0)
            text += "kel.d.e.f";
        ASSERT_EQ(describe(ObjectAddress(text)), describe(referenceParse(text))) << "text: " << text;
    }
}

// Whatever bytes arrive, parsing answers, and what it parsed writes back to the same address
// (except the forms the writer cannot express: counts beside an argument, or one count alone).
TEST(ObjectAddressParsing, RandomBytesParseAndWhatParsedWritesBack)
{
    std::mt19937 random(99);
    const std::string heads[] = {"kel.processing.vst2x.Plugin", "kel.a.b.c", ""};
    const std::string specials = "('\\) ,1\n";
    for (int i = 0; i < 20000; ++i) {
        std::string text = heads[random() % 3];
        const int length = random() % 24;
        // Roughly two of three characters are special to the grammar; the others are arbitrary
        // bytes, zero included.
        for (int k = 0; k < length; ++k)
            text += random() % 3 ? specials[random() % specials.size()] : static_cast<char>(random() % 256);
        const ObjectAddress parsed(text);
        // Nothing was parsed, so there is no address to write back.
        if (parsed == ObjectAddress::UNDEFINED)
            continue;
        // True if both counts are present or both absent. One count alone is left out: inputs 3
        // with outputs -1 would be written as (3, -1), and the parser takes no minus sign there.
        const bool countsAlone = parsed.argument.empty() && (parsed.inputs < 0) == (parsed.outputs < 0);
        // Counts next to an argument are not written, so only an argument without counts can come
        // back the same.
        const bool argumentAlone = !parsed.argument.empty() && parsed.inputs < 0 && parsed.outputs < 0;
        const bool nothingElse = parsed.argument.empty() && parsed.inputs < 0 && parsed.outputs < 0;
        if (countsAlone || argumentAlone || nothingElse) {
            ASSERT_EQ(describe(ObjectAddress(parsed.toString())), describe(parsed)) << "text: " << text;
        }
    }
}

// ---- writing ----------------------------------------------------------------------------------

TEST(ObjectAddressWriting, AddressesWriteTheirTextForm)
{
    // The counts appear as soon as one of them is set, and an argument replaces them. Quotes and
    // parentheses inside an argument get a backslash, so it's becomes it\'s. A backslash is
    // doubled only where it stands before such a character, as in a\' turning into a\\\';
    // elsewhere, also at the very end, it stays single, which keeps Windows paths readable.
    const std::vector<std::pair<ObjectAddress, std::string>> cases = {
        {ObjectAddress::UNDEFINED, ""},
        {make("processing", "internal", "Volume", -1, -1, ""), "kel.processing.internal.Volume"},
        {make("processing", "internal", "InputSwitch", 4, 1, ""), "kel.processing.internal.InputSwitch(4, 1)"},
        {make("processing", "internal", "X", 2, -1, ""), "kel.processing.internal.X(2, -1)"},
        {make("processing", "internal", "X", -1, 0, ""), "kel.processing.internal.X(-1, 0)"},
        {make("processing", "vst2x", "Plugin", 1, 2, "x"), "kel.processing.vst2x.Plugin('x')"},
        {make("processing", "vst2x", "Plugin", -1, -1, "E:\\plugins\\synth.dll@12"),
         "kel.processing.vst2x.Plugin('E:\\plugins\\synth.dll@12')"},
        {make("processing", "vst2x", "Plugin", -1, -1, "/usr/lib/vst/a b.so"), "kel.processing.vst2x.Plugin('/usr/lib/vst/a b.so')"},
        {make("processing", "vst2x", "Plugin", -1, -1, "it's"), "kel.processing.vst2x.Plugin('it\\'s')"},
        {make("processing", "vst2x", "Plugin", -1, -1, "C:\\Program Files (x86)\\a.dll"),
         "kel.processing.vst2x.Plugin('C:\\Program Files \\(x86\\)\\a.dll')"},
        {make("processing", "vst2x", "Plugin", -1, -1, "a\\'"), "kel.processing.vst2x.Plugin('a\\\\\\'')"},
        {make("processing", "vst2x", "Plugin", -1, -1, "a\\"), "kel.processing.vst2x.Plugin('a\\')"},
    };
    for (const auto& [address, text] : cases) {
        EXPECT_EQ(address.toString(), text);
        // The stream operator has to produce the same text as toString.
        std::ostringstream out;
        out << address;
        EXPECT_EQ(out.str(), text);
    }
}

TEST(ObjectAddressWriting, WrittenArgumentsReadBackUnchanged)
{
    // Chosen to collide with the syntax: arguments that contain the closing quote and parenthesis,
    // look like a count group or another address, end in backslashes, or hold line breaks that
    // could end a match.
    const std::vector<std::string> arguments = {
        "E:\\x.dll@12", "a')", "')('", "\\", "a\\", "\\'", "\\\\server\\share", "x')(1, 2)", "(", "'", ")",
        "')\n", "a\nb", "kel.x.y.z('q')", "\\\\\\(", " padded ", "C:\\dir\\(x)\\a.dll", "'')) ((''", "\r",
    };
    for (const std::string& argument : arguments) {
        const ObjectAddress address = make("processing", "vst2x", "Plugin", -1, -1, argument);
        EXPECT_EQ(describe(ObjectAddress(address.toString())), describe(address)) << address.toString();
    }

    std::mt19937 random(7);
    const std::string alphabet = "\\'() ,a1\n";
    for (int i = 0; i < 5000; ++i) {
        std::string argument;
        // At least one character, because an empty argument is written without parentheses and
        // would not exercise the quoting.
        const int length = 1 + random() % 12;
        for (int k = 0; k < length; ++k)
            argument += alphabet[random() % alphabet.size()];
        const ObjectAddress address = make("processing", "lua", "Plugin", -1, -1, argument);
        ASSERT_EQ(describe(ObjectAddress(address.toString())), describe(address)) << address.toString();
    }
}

TEST(ObjectAddressWriting, ArgumentWinsOverCountsAndEmptyArgumentDropsParentheses)
{
    // The counts 3 and 4 are lost in writing, so the address read back has -1 for both.
    const ObjectAddress both = make("processing", "vst2x", "Plugin", 3, 4, "x");
    const ObjectAddress read(both.toString());
    EXPECT_EQ(read.argument, "x");
    EXPECT_EQ(read.inputs, -1);
    EXPECT_EQ(read.outputs, -1);
    // An empty argument and a missing one are the same value once parsed, so the text is not
    // restored literally.
    EXPECT_EQ(ObjectAddress("kel.processing.vst2x.Plugin('')").toString(), "kel.processing.vst2x.Plugin");
}

// ---- plug-in locations ------------------------------------------------------------------------

TEST(PluginLocation, SplitsAtTheLastAtFollowedByAnId)
{
    // The id after the '@' consists of letters, digits and dashes and reaches to the end of the
    // text or line. Where that fails, the whole text is the location: "a@" has no id, "a@b c" has
    // a blank in it, and "@12" would leave the location empty. With several candidates the last
    // '@' decides, so "a@b@c" gives "a@b" and "c".
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"E:\\a.dll@12", "E:\\a.dll", "12"}, {"E:\\a.dll", "E:\\a.dll", ""},     {"@12", "@12", ""},
        {"a@", "a@", ""},                    {"a@b c", "a@b c", ""},              {"a@b@c", "a@b", "c"},
        {"a@b-C9", "a", "b-C9"},             {"E:\\a@b\\x.dll@12", "E:\\a@b\\x.dll", "12"},
        {"a@b\nrest", "a", "b"},             {"", "", ""},
    };
    for (const auto& [text, location, id] : cases) {
        const auto [gotLocation, gotId] = kel::processing::splitPluginLocation(text);
        EXPECT_EQ(gotLocation, location) << text;
        EXPECT_EQ(gotId, id) << text;
    }
}

TEST(PluginLocation, SplittingTheJoinGivesBothParts)
{
    using kel::processing::makePluginLocation;
    // Without an id no '@' is added, so the location comes back as it was.
    EXPECT_EQ(makePluginLocation("E:\\a.dll", ""), "E:\\a.dll");
    EXPECT_EQ(makePluginLocation("E:\\a.dll", "12"), "E:\\a.dll@12");
    // Locations may contain '@' themselves. Joining "@" with "12" gives "@@12", and splitting at
    // the last '@' returns exactly these two parts.
    for (const std::string location : {"E:\\a.dll", "/x/@y.so", "a@b", "@", "x y"}) {
        for (const std::string id : {"12", "b-C9", "Z"}) {
            const auto [l, i] = kel::processing::splitPluginLocation(makePluginLocation(location, id));
            EXPECT_EQ(l, location);
            EXPECT_EQ(i, id);
        }
    }
}

TEST(PluginLocation, LongTextWithoutIdSplitsQuickly)
{
    // 1 << 20 is 1048576 characters without a single '@', so the whole text has to come back as
    // the location.
    const std::string text(1 << 20, 'a');
    const auto [location, id] = kel::processing::splitPluginLocation(text);
    EXPECT_EQ(location, text);
    EXPECT_EQ(id, "");
}

// ---- folder containment -----------------------------------------------------------------------

class FolderContains : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each percent sign is replaced by a random hexadecimal digit, so test runs at the same
        // time do not share a folder.
        m_base = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("corvane-fc-%%%%%%%%");
        m_root = m_base / "plugins";
        boost::filesystem::create_directories(m_root / "sub");
        // A sibling whose name begins with that of the root. Comparing the paths as text prefixes
        // would wrongly count it as inside.
        boost::filesystem::create_directories(m_base / "pluginsMore");
        // The temporary stream closes the file at the end of the statement, so it exists on disk
        // before a test looks at it.
        std::ofstream((m_root / "sub" / "file.so").string()).put('x');
    }
    void TearDown() override { boost::filesystem::remove_all(m_base); }

    // The folder comes first and the path second; both are paths, so the compiler does not notice
    // a swap.
    static bool contains(const boost::filesystem::path& f, const boost::filesystem::path& p)
    {
        return kel::processing::folderContains(f, p);
    }

    boost::filesystem::path m_base;
    boost::filesystem::path m_root;
};

TEST_F(FolderContains, AnswersByFileIdentityNotByText)
{
    EXPECT_TRUE(contains(m_root, m_root / "sub" / "file.so"));
    EXPECT_TRUE(contains(m_root, m_root / "sub"));
    // The path need not exist: its nearest existing ancestor is the root, and that is enough.
    EXPECT_TRUE(contains(m_root, m_root / "not-yet" / "deeper" / "x.so"));
    EXPECT_TRUE(contains(m_root, m_root / "sub" / ".." / "sub" / "file.so"));
    // A folder does not contain itself, with or without a slash at the end.
    EXPECT_FALSE(contains(m_root, m_root));
    EXPECT_FALSE(contains(m_root, m_root.string() + "/"));
    // Holds on a file system that distinguishes upper and lower case, where PLUGINS is not the
    // folder created above.
    EXPECT_FALSE(contains(m_root, m_base / "PLUGINS" / "sub"));
    EXPECT_FALSE(contains(m_root, m_base / "pluginsMore" / "x.so"));
    EXPECT_FALSE(contains(m_root, m_base));
}

TEST_F(FolderContains, SwappedArgumentsAnswerTheOppositeQuestion)
{
    EXPECT_TRUE(contains(m_root, m_root / "sub"));
    EXPECT_FALSE(contains(m_root / "sub", m_root));
}

TEST_F(FolderContains, MissingPathsRaiseOnlyWhenBothSidesAreMissing)
{
    // A missing folder contains nothing as long as the path itself exists. If both are missing
    // there is no file to compare by identity, and the caller has to expect an exception.
    EXPECT_FALSE(contains(m_base / "missing", m_root / "sub" / "file.so"));
    EXPECT_THROW(contains(m_base / "missing", m_base / "gone" / "x.so"), boost::filesystem::filesystem_error);
}

}  // namespace
