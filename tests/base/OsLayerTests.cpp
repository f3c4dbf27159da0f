/*
 * Covers the parts that talk to the desktop and the operating system: dialogs, their text field,
 * layout and file chooser logic, process starting and the lookup of program folders. Dialog calls
 * are answered by a scripted backend that gives out queued answers in order and records the
 * requests; one test runs with neither backend nor display. The text field and the chooser are
 * driven directly by keys and indexes, without a window.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include <X11/keysym.h>

#include "support/ScriptedDialogs.h"
#include "vardun/com/Process.h"
#include "vardun/com/dialogs/Dialogs.h"
#include "vardun/com/dialogs/MessageBox.h"
#include "vardun/com/dialogs/x11/FileChooserModel.h"
#include "vardun/com/dialogs/x11/InputDialog.h"
#include "vardun/com/dialogs/x11/TextField.h"

namespace fs = std::filesystem;
using corvane::test::ScriptedDialogs;

namespace {

TEST(OsLayerDialogs, MessageBoxesGoToTheBackendWithTheirAnswers)
{
    ScriptedDialogs::Scope dialogs;
    dialogs->answer("1");
    int question = 1, warning = 2, plain = 0, unknown = 5;
    // The queued 1 answers the first question. With the queue empty the second question gets 2,
    // while the boxes of other kinds give 0.
    EXPECT_EQ(vardun::com::showMessageBox("Q", "Go on?", question), 1);
    EXPECT_EQ(vardun::com::showMessageBox("Q", "Really?", question), 2);
    EXPECT_EQ(vardun::com::showMessageBox("Error", "Initiation failed", warning), 0);
    EXPECT_EQ(vardun::com::showMessageBox("Info", "Saved", plain), 0);
    EXPECT_EQ(vardun::com::showMessageBox("None", "shown", unknown), 0);
    const auto requests = dialogs->requests();
    // Five boxes were asked for but four requests reached the backend.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].caption, "Error");
    EXPECT_EQ(requests[2].text, "Initiation failed");
    EXPECT_EQ(requests[2].kind, 2);
}

TEST(OsLayerDialogs, InputDialogAnswers)
{
    ScriptedDialogs::Scope dialogs;
    std::string text = "initial";
    dialogs->answer("entered");
    vardun::com::showInputDialog("Name", text);
    EXPECT_EQ(text, "entered");

    text = "initial";
    // Cancelling empties the caller's text rather than keeping the initial one.
    vardun::com::showInputDialog("Name", text);  // no answer queued: cancelled
    EXPECT_EQ(text, "");

    dialogs->answer(std::string(600, 'x'));
    vardun::com::showInputDialog("Name", text);
    EXPECT_EQ(text, std::string(511, 'x'));

    // A two-byte character across the limit is dropped whole.
    dialogs->answer(std::string(510, 'a') + "\xC3\xA4" + "bc");
    // The limit is 511 bytes and the character takes bytes 511 and 512; cutting at the limit would
    // split it, so the text ends at 510 and the bc behind it goes too.
    vardun::com::showInputDialog("Name", text);
    EXPECT_EQ(text, std::string(510, 'a'));

    const auto requests = dialogs->requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].caption, "Name");
    EXPECT_EQ(requests[0].text, "initial");
}

TEST(OsLayerDialogs, ChoosersAnswerThePathOrEmpty)
{
    ScriptedDialogs::Scope dialogs;
    dialogs->answer("/tmp/plugins");
    EXPECT_EQ(vardun::com::showSelectDirectoryDialog("Plug-in folder", "/tmp"), "/tmp/plugins");
    // No answer is queued at this point, which comes back as an empty path.
    EXPECT_EQ(vardun::com::showOpenFileDialog("Open", "/tmp"), "");
    dialogs->answer("/tmp/out.lua");
    EXPECT_EQ(vardun::com::showSaveFileDialog("Save", "/tmp"), "/tmp/out.lua");
    const auto requests = dialogs->requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].what, "directory");
    EXPECT_EQ(requests[0].text, "/tmp");
    EXPECT_EQ(requests[1].what, "file");
    EXPECT_EQ(requests[2].what, "save");
}

TEST(OsLayerDialogs, WithoutDisplayOrBackendRequestsAreLoggedAndAnsweredWithDefaults)
{
    // Needs the scopes of earlier tests to have taken their backend away again.
    ASSERT_FALSE(vardun::com::getDialogBackend());
    // Copied into a string because the pointer from getenv may not outlive the unsetenv; the value
    // is put back at the end for later tests.
    std::string previous = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ::unsetenv("DISPLAY");
    int question = 1;
    // Here a question gives 0, not the 2 of a backend without an answer.
    EXPECT_EQ(vardun::com::showMessageBox("Q", "Go on?", question), 0);
    std::string text = "initial";
    vardun::com::showInputDialog("Name", text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(vardun::com::showSelectDirectoryDialog("Folder", "/tmp"), "");
    EXPECT_EQ(vardun::com::showSaveFileDialog("Save", "/tmp"), "");
    EXPECT_FALSE(vardun::com::activeDialogBackend());
    if (!previous.empty())
        ::setenv("DISPLAY", previous.c_str(), 1);
}

TEST(InputDialogLayout, DialogUnitsMapToPixelsOfTheDialogFont)
{
    const auto layout = vardun::com::x11::InputDialog::layout();
    using vardun::com::x11::Rect;
    EXPECT_EQ(layout.client, (Rect{0, 0, 470, 112}));
    EXPECT_EQ(layout.edit, (Rect{11, 11, 449, 23}));
    EXPECT_EQ(layout.ok, (Rect{152, 78, 75, 23}));
    EXPECT_EQ(layout.cancel, (Rect{245, 78, 75, 23}));
    // A dialog unit is a quarter of the character width and an eighth of its height. With 8 by 16
    // one unit is 2 pixels both ways, so 626 by 138 stands for 313 by 69 units. The 470 by 112
    // above matches a 6 by 13 font: 313 * 6 / 4 is 469.5, rounded to 470, and 69 * 13 / 8 is 112.
    const auto large = vardun::com::x11::InputDialog::layout(8, 16);
    EXPECT_EQ(large.client, (Rect{0, 0, 626, 138}));
}

vardun::com::x11::DialogKey key(unsigned long keysym, std::string text = {}, bool control = false)
{
    return {keysym, std::move(text), control, false};
}

TEST(TextField, EditingKeys)
{
    vardun::com::x11::TextField field("abc");
    EXPECT_TRUE(field.allSelected());
    field.onKey(key(XK_x, "x"));  // typing replaces the selected text
    EXPECT_EQ(field.text(), "x");
    field.onKey(key(XK_adiaeresis, "\xC3\xA4"));
    // The cursor steps back over the whole two-byte character, so the backspace removes the x in
    // front of it.
    field.onKey(key(XK_Left));
    field.onKey(key(XK_BackSpace));
    EXPECT_EQ(field.text(), "\xC3\xA4");
    field.onKey(key(XK_End));
    // One backspace removes both bytes.
    field.onKey(key(XK_BackSpace));
    EXPECT_EQ(field.text(), "");
    field.setText("hello");
    field.onKey(key(XK_Home));
    field.onKey(key(XK_Delete));
    EXPECT_EQ(field.text(), "ello");
    field.onKey(key(XK_a, "", true));  // Ctrl+A selects everything again
    field.onKey(key(XK_Delete));
    EXPECT_EQ(field.text(), "");
}

class FileChooserModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("corvane_chooser_" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        // Names are created out of order, so a sorted listing cannot come from the order of
        // creation.
        fs::create_directories(m_root / "beta");
        fs::create_directories(m_root / "alpha");
        fs::create_directories(m_root / ".hidden");
        std::ofstream(m_root / "b.lua");
        std::ofstream(m_root / "a.txt");
    }
    void TearDown() override { fs::remove_all(m_root); }
    std::string at(const std::string& relative) const { return (m_root / relative).string(); }
    fs::path m_root;
};

std::vector<std::string> names(const vardun::com::x11::FileChooserModel& model)
{
    std::vector<std::string> result;
    for (const auto& entry : model.entries())
        result.push_back(entry.name);
    return result;
}

TEST_F(FileChooserModelTest, FolderChooserListsFoldersAndAnswersExistingFolders)
{
    using Model = vardun::com::x11::FileChooserModel;
    Model model(Model::Mode::kFolder, m_root.string());
    // Files and the hidden folder are left out, and the parent entry is at index 0.
    EXPECT_EQ(names(model), (std::vector<std::string>{"..", "alpha", "beta"}));
    EXPECT_EQ(model.path(), m_root.string());
    model.select(2);
    // Selecting changes the path but not the current folder, so alpha below is still looked up
    // under the root.
    EXPECT_EQ(model.path(), at("beta"));
    EXPECT_EQ(model.accept(model.path()), at("beta"));
    EXPECT_EQ(model.accept("alpha"), at("alpha"));  // relative to the current folder
    EXPECT_FALSE(model.accept(at("missing")));
    EXPECT_FALSE(model.accept(at("a.txt")));
    EXPECT_FALSE(model.activate(1));  // a folder is entered
    EXPECT_EQ(model.folder(), at("alpha"));
    model.activate(0);
    EXPECT_EQ(model.folder(), m_root.string());
}

TEST_F(FileChooserModelTest, FileChoosersListFilesAndAnswerByMode)
{
    using Model = vardun::com::x11::FileChooserModel;
    Model open(Model::Mode::kOpen, m_root.string());
    EXPECT_EQ(names(open), (std::vector<std::string>{"..", "alpha", "beta", "a.txt", "b.lua"}));
    EXPECT_EQ(open.path(), "");
    open.moveSelection(1);
    open.moveSelection(10);
    // The move by ten stops at the last of the five entries.
    EXPECT_EQ(open.selection(), 4);
    EXPECT_EQ(open.activate(4), at("b.lua"));
    EXPECT_FALSE(open.accept(at("new.lua")));
    // Accepting a folder enters it and gives no answer.
    EXPECT_FALSE(open.accept(at("beta")));
    EXPECT_EQ(open.folder(), at("beta"));

    Model save(Model::Mode::kSave, m_root.string());
    // Saving accepts a name that does not exist yet, but its folder must; an existing file is
    // returned as it is.
    EXPECT_EQ(save.accept("new.lua"), at("new.lua"));
    EXPECT_EQ(save.accept(at("a.txt")), at("a.txt"));
    EXPECT_FALSE(save.accept(at("missing/new.lua")));

    Model fallback(Model::Mode::kOpen, at("missing"));
    EXPECT_FALSE(fallback.folder().empty());
}

TEST(Process, ArgumentWithABlankArrivesAsOneArgument)
{
    const auto out = fs::temp_directory_path() / ("corvane_args_" + std::to_string(::getpid()));
    fs::remove(out);
    // The script writes to a second file and renames it, so the loop below cannot find a
    // half-written result.
    const auto script = "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + out.string() + ".tmp && mv " +
                        out.string() + ".tmp " + out.string();
    // With sh -c, the word after the script becomes $0, so "$@" begins at the fourth entry. Quotes
    // and $HOME must arrive unchanged, which they would not if the list went through a shell
    // first.
    const char* arguments[] = {"-c", script.c_str(), "sh", "two words", "'quoted' $HOME;"};
    vardun::com::startProcess("/bin/sh", 5, arguments);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "two words\n'quoted' $HOME;\n");
    fs::remove(out);
}

TEST(Process, MissingProgramIsNotFatal)
{
    // Both forms return normally and say in the log which program did not start and why; the one
    // that reports an id gives 0 and never calls its exit callback (no process was watched).
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(vardun::com::startProcess("/nonexistent/program", {"x"}));
    std::atomic<bool> exited{false};
    // Starts at -1 so that the 0 checked below must come from the call.
    int pid = -1;
    EXPECT_NO_THROW(pid = vardun::com::startProcess("/nonexistent/other", {}, [&](int, int) { exited = true; }));
    const auto log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pid, 0);
    EXPECT_FALSE(exited.load());
    EXPECT_NE(log.find("cannot start /nonexistent/program: No such file or directory"), std::string::npos) << log;
    EXPECT_NE(log.find("cannot start /nonexistent/other: No such file or directory"), std::string::npos) << log;
}

TEST(Process, ExecutableAndModuleFolders)
{
    const auto self = fs::canonical("/proc/self/exe");
    EXPECT_EQ(vardun::com::getExecutableFolder(), self.parent_path().string());
    // The tests reach the code through the shared core library, so the module is that library.
    EXPECT_EQ(vardun::com::getModuleFolder(), fs::canonical(CORVANE_CORE_LIBRARY).parent_path().string());
}

}  // namespace
