// The bodies of the script API: dialogs, addresses, persistent data and the plug-in's state, the
// collection's database, and the functions that drive the plug-in and its editor.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "processing/pluginTypes/script/LuaUserData.h"
#include "scriptapi/ScriptApiRig.h"
#include "scripts/SceneBrowserSelection.h"
#include "vardun/com/threads/TimedLock.h"

namespace {

using namespace corvane::test;
using ::testing::HasSubstr;

using ApiFunctionTest = ScriptApiRig;

// The answers are taken in call order, one for each dialog. The script opens eight dialogs and
// five answers are queued, so the last yes/no question and the last input find none left. They
// then act as if the user had declined: false for the question, an empty text for the input.
TEST_F(ApiFunctionTest, dialogsShowWhatTheScriptAsksAndGiveTheAnswer)
{
    dialogs->answer("1");
    dialogs->answer("typed");
    dialogs->answer("/chosen/dir");
    dialogs->answer("/chosen/file");
    dialogs->answer("/saved/file");
    run("yes = kel.showYesNoDlg('sure?') text = kel.showInputTextDlg('Name', 'x') dir = kel.showSelectDirectory('/start')"
        " file = kel.showSelectFileDlg('/f') saved = kel.showSaveFileDlg('/s') no = kel.showYesNoDlg('again?')"
        " cancelled = kel.showInputTextDlg('Other', 'y') kel.messageBox('a', 42)");
    EXPECT_EQ(global("yes"), "true");
    EXPECT_EQ(global("no"), "false");
    EXPECT_EQ(global("text"), "typed");
    EXPECT_EQ(global("cancelled"), "");
    EXPECT_EQ(global("dir"), "/chosen/dir");
    EXPECT_EQ(global("file"), "/chosen/file");
    EXPECT_EQ(global("saved"), "/saved/file");
    const auto requests = dialogs->requests();
    // This has to stop the test on a mismatch, because the loop below indexes requests up to the
    // eighth entry and a shorter list would be read out of range.
    ASSERT_EQ(requests.size(), 8u);
    // In the kind column a yes/no question is 1 and a plain message box is 2, while the input,
    // folder and file dialogs leave it at 0. The number 42 passed to messageBox arrives as the
    // text "42".
    const std::vector<std::tuple<std::string, std::string, std::string, int>> expected = {
        {"box", "Corvane", "sure?", 1},         {"input", "Name", "x", 0},
        {"directory", "select directory", "/start", 0}, {"file", "select file", "/f", 0},
        {"save", "select file", "/s", 0},        {"box", "Corvane", "again?", 1},
        {"input", "Other", "y", 0},              {"box", "Corvane", "42", 2},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [what, caption, text, kind] = expected[i];
        EXPECT_EQ(requests[i].what, what) << i;
        EXPECT_EQ(requests[i].caption, caption) << i;
        EXPECT_EQ(requests[i].text, text) << i;
        EXPECT_EQ(requests[i].kind, kind) << i;
    }
}

TEST_F(ApiFunctionTest, circuitWindowsAndTheLastBrowserSelectionGoThroughTheEditor)
{
    // The selection is set without any object, so it outlives the fixture. Clearing it first keeps
    // a value left by an earlier test out of the first read.
    kel::scripts::SceneBrowserSelection::set("");
    run("before = kel.getLastSceneBrowserSelection() kel.openSceneBrowser('A/B') kel.openSetup() kel.openAbout()");
    EXPECT_EQ(global("before"), "");
    EXPECT_EQ(editor.browserPath, "A/B");
    EXPECT_EQ(editor.setups.load(), 1);
    EXPECT_EQ(editor.abouts.load(), 1);
    kel::scripts::SceneBrowserSelection::set("A/C");
    run("after = kel.getLastSceneBrowserSelection()");
    EXPECT_EQ(global("after"), "A/C");
}

// Replaces the program that opens addresses with a shell script that appends its first argument to
// a text file, one line for each launch. Tests read that file through opened() to learn which
// addresses were really launched, and in which order.
class OpenUrlTest : public ScriptApiRig {
protected:
    void SetUp() override
    {
        ScriptApiRig::SetUp();
        // A recording xdg-open first in PATH: nothing is launched.
        const auto bin = folder / "bin";
        record = (folder / "opened.txt").string();
        // The address is an argument of printf and not its format, so percent signs in it are
        // recorded unchanged. The record path stands in single quotes inside the script and must
        // not contain one itself.
        const auto tool = write(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record + "'\n");
        ::chmod(tool.c_str(), 0755);
        // getenv gives null for an unset variable, and a std::string must not be built from null.
        // The value is copied because setenv may invalidate the returned pointer. The old folders
        // stay behind the new one, so other programs are still found.
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override
    {
        ::setenv("PATH", oldPath.c_str(), 1);
        ScriptApiRig::TearDown();
    }
    // Gives an empty text while the file does not exist yet, so it can be polled before the first
    // launch.
    std::string opened() const
    {
        std::ifstream in(record);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string record;
    std::string oldPath;
};

TEST_F(OpenUrlTest, officialAddressesOpenAtOnceAndOthersOnlyAfterYes)
{
    run("kel.openUrl('http://www.corvane.invalid/x')");
    // The opener runs as a separate process and writes its line some time after openUrl was
    // called, so the record is polled and not read once.
    EXPECT_TRUE(pumpUntil([this] { return opened() == "http://www.corvane.invalid/x\n"; }, 5000)) << opened();
    EXPECT_TRUE(dialogs->requests().empty());

    // Near misses of the address that opened without a question: another scheme, the scheme in
    // capitals, a deeper or different subdomain, and the host without a slash after it. Each must
    // ask.
    const char* asked[] = {
        "https://www.corvane.invalid/x", "HTTP://www.corvane.invalid/x", "http://a.b.corvane.invalid/x",
        "http://my-site.corvane.invalid/x", "http://www.corvane.invalid",
    };
    for (const char* address : asked) {
        // The dialogs keep their requests over the whole test, so the count is taken anew for each
        // address to show that it added exactly one box.
        const auto before = dialogs->requests().size();
        run(std::string("kel.openUrl('") + address + "')");  // declined
        const auto requests = dialogs->requests();
        ASSERT_EQ(requests.size(), before + 1) << address;
        EXPECT_EQ(requests.back().text, std::string("You are going to visit the url '") + address +
                                            "'. Which is not an official Corvane site. Do you want to proceed?");
        EXPECT_EQ(requests.back().kind, 1);
    }
    dialogs->answer("1");
    run("kel.openUrl('https://elsewhere.invalid/')");
    EXPECT_TRUE(pumpUntil([this] { return opened().find("https://elsewhere.invalid/") != std::string::npos; }, 5000));
    // Compares the whole record and not just its end: an address opened in spite of a declined
    // question would show up as an extra line between these two.
    EXPECT_EQ(opened(), "http://www.corvane.invalid/x\nhttps://elsewhere.invalid/\n") << "a declined address was opened";
}

TEST_F(ApiFunctionTest, persistentDataIsTheChunksStoreAndTravelsWithTheState)
{
    // The key 7 is read back as '7', so number keys become text. Of {1, 2.5, true, 'x'} the
    // boolean is dropped and the rest closes up to three entries. Storing an empty table reads
    // back like a key that was never set: an empty table, not nil.
    run("kel.setPersistData('colors', {'red', 'green'}) kel.setPersistData(7, {1, 2.5, true, 'x'})"
        " kel.setPersistData('gone', {'a'}) kel.setPersistData('gone', {})"
        " local c = kel.getPersistData('colors') colors = c[1] .. ',' .. c[2] .. ',' .. #c"
        " local m = kel.getPersistData('7') mixed = table.concat(m, ',')"
        " gone = #kel.getPersistData('gone') never = #kel.getPersistData('never')");
    EXPECT_EQ(global("colors"), "red,green,2");
    EXPECT_EQ(global("mixed"), "1,2.5,x");
    EXPECT_EQ(global("gone"), "0");
    EXPECT_EQ(global("never"), "0");

    // The host's save and another instance's load.
    void* data = nullptr;
    const std::int32_t size = plug.getChunk(&data);
    ASSERT_GT(size, 0);
    // A second instance starts without the script's data, so the colours found in it below can
    // only have come through the chunk.
    kel::processing::CorvanePlug other;
    ASSERT_EQ(other.setChunk(data, size, 3), size);
    std::vector<std::string> values;
    other.getScriptData()->getData("colors", values);
    EXPECT_EQ(values, (std::vector<std::string>{"red", "green"}));

    // serializePlugin -> deserializePlugin on the same instance.
    run("saved = kel.serializePlugin() kel.setPersistData('colors', {'blue'}) kel.deserializePlugin(saved)"
        " restored = table.concat(kel.getPersistData('colors'), ',')");
    // The colours were overwritten with blue between saving and loading, so getting red and green
    // back shows that loading replaces the present data.
    EXPECT_EQ(global("restored"), "red,green");
}

TEST_F(ApiFunctionTest, queryDBGivesRowsOfTextsAndSQLitesOwnFailures)
{
    // Column names are lower-cased: A is read as r[1].a and r[1].A is nil. X and x therefore fall
    // on one field, where the first column's 2 wins over the later 3. A null becomes the text
    // "NULL", and a query without rows gives an empty table.
    run("local r = kel.queryDB('select 1 as A, null as b, 2 as X, 3 as x')"
        " rows = #r a = r[1].a b = r[1].b upper = tostring(r[1].A) x = r[1].x"
        " empty = #kel.queryDB('select 1 where 0')"
        " ok, message = pcall(kel.queryDB, 'selekt nothing')");
    EXPECT_EQ(global("rows"), "1");
    EXPECT_EQ(global("a"), "1");
    EXPECT_EQ(global("b"), "NULL");
    EXPECT_EQ(global("upper"), "nil");
    EXPECT_EQ(global("x"), "2");
    EXPECT_EQ(global("empty"), "0");
    EXPECT_EQ(global("ok"), "false");
    EXPECT_THAT(global("message"), HasSubstr("SQLite3 query failed: "));
    EXPECT_THAT(global("message"), HasSubstr("syntax error"));
}

TEST_F(ApiFunctionTest, anUnrestrictedControllerDrivesThePluginAndTheEditor)
{
    // The constructor's false lifts the restriction. This controller drives the fixture's plug and
    // editor but has a Lua state of its own, so its globals must be read through L and not through
    // the fixture's state.
    auto unrestricted = std::make_shared<kel::scripts::PluginScriptCtrl>(false);
    unrestricted->init(&plug, &editor);
    lua_State* L = unrestricted->getLuaState().get();
    unrestricted->executeString("before = kel.isEditorOpen() kel.openEditor() during = kel.isEditorOpen()"
                                " kel.closeEditor() after = kel.isEditorOpen() kel.setEditorExitOnClose(true)"
                                " kel.verbose(true) ok, message = pcall(kel.verbose, 1)");
    EXPECT_EQ(global(L, "before"), "false");
    EXPECT_EQ(global(L, "during"), "true");
    EXPECT_EQ(global(L, "after"), "false");
    EXPECT_TRUE(editor.exitOnClose.load());
    EXPECT_TRUE(unrestricted->isVerbose());
    EXPECT_EQ(global(L, "ok"), "false");
    EXPECT_THAT(global(L, "message"), HasSubstr("function arguments mismatch"));

    unrestricted->executeString("kel.openPlugin()");
    EXPECT_TRUE(plug.isOpened());
    unrestricted->executeString("kel.closePlugin()");
    EXPECT_FALSE(plug.isOpened());
}

TEST_F(ApiFunctionTest, openEditorAndCloseEditorGiveUpOnAnEditorThatDoesNotFollowWithinTheirWait)
{
    auto unrestricted = std::make_shared<kel::scripts::PluginScriptCtrl>(false);
    unrestricted->init(&plug, &editor);
    lua_State* L = unrestricted->getLuaState().get();
    // A stuck editor does not act on requests to open or close, so both calls run into the end of
    // their wait.
    editor.stuck = true;
    // The divisor is set for the whole process. Resetting it in a destructor restores it even when
    // an exception leaves the test; otherwise later tests would run with waits cut to a 300th.
    struct ShortWaits {
        ShortWaits() { vardun::com::LockWaits::setTestDivisor(300); }  // 30 s become 100 ms
        ~ShortWaits() { vardun::com::LockWaits::setTestDivisor(1); }
    } shortWaits;
    struct Case {
        const char* call;
        bool openBefore;
        const char* message;
    };
    const Case cases[] = {
        {"kel.openEditor", false, "openEditor: the editor did not open within 30 s"},
        {"kel.closeEditor", true, "closeEditor: the editor did not close within 30 s"},
    };
    for (const auto& c : cases) {
        // Each call starts from the opposite of the state it asks for, so there is a change to
        // wait for. The last check of the loop confirms that the state never moved.
        editor.open = c.openBefore;
        const auto start = std::chrono::steady_clock::now();
        unrestricted->executeString(std::string("ok, message = pcall(") + c.call + ")");
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(global(L, "ok"), "false") << c.call;
        // The message still names 30 s although the real wait is 100 ms: the text does not follow
        // the divisor.
        EXPECT_THAT(global(L, "message"), HasSubstr(c.message)) << c.call;
        EXPECT_GE(waited, std::chrono::milliseconds(100)) << c.call << " gave up before its wait";
        // The bound lies well between the shortened 100 ms and the full 30 s, so a slow machine
        // passes while an unshortened wait fails.
        EXPECT_LT(waited, std::chrono::seconds(10)) << c.call << " did not take the shortened wait";
        EXPECT_EQ(editor.open.load(), c.openBefore);
    }
}

TEST_F(ApiFunctionTest, getGraphDelayNeedsAViewWithAModelController)
{
    run("ok, message = pcall(kel.getGraphDelay)");
    EXPECT_EQ(global("ok"), "false");
    EXPECT_EQ(global("message"), "IModelController == NULL");
    plug.open();
    plug.registerView(editor.view);
    run("delay = kel.getGraphDelay()");
    EXPECT_EQ(global("delay"), "0");
    // Registration was made by hand above and is undone the same way, while the view still exists.
    kel::processing::CorvanePlug::unregisterView(editor.view);
}

}  // namespace
