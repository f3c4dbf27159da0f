// The setup window through real clicks: what it shows when it opens, folders added, changed and
// removed, "OK" with and without a scan, the size buttons held and cancelled, and a new style.

#include <algorithm>
#include <regex>

#include "processing/collection/PluginCollection.h"
#include "setup/SetupSupport.h"
#include "support/FakeHostInfo.h"
#include "vardun/tavik/components/controls/CheckBox.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/components/windows/WindowFlags.h"

namespace setup_test {

namespace {

// Compares the three low colour bytes one by one; the limit itself still passes. With 24, a byte
// of 0x5c (92) accepts 116 and refuses 117. One byte too far off is enough to fail.
bool near(std::uint32_t colour, std::uint32_t wanted, int tolerance = 24)
{
    // Bits 24 to 31 are never looked at, so two pixels that differ just in their top byte count as
    // equal.
    for (int shift : {0, 8, 16}) {
        const int a = int((colour >> shift) & 0xff), b = int((wanted >> shift) & 0xff);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

}  // namespace

class SetupWindowTest : public SetupFixture {
protected:
    // Width first, then height, asked from the controller anew at each call, so the waiting
    // conditions below see every change.
    std::pair<double, double> editorSize() const { return setup->getController()->getEditorSize(); }
    /// One click of a size button per width, each followed by the editor's width it must give.
    void expectWidthsAfterClicks(const gc::SetupWindow::ButtonPtr& sizeButton, std::initializer_list<int> widths)
    {
        // A width given twice in a row states that the click must leave the size as it was. A
        // wrong width does not end the loop: the remaining clicks are still made and checked.
        for (const int expected : widths) {
            click(sizeButton);
            EXPECT_TRUE(pumpUntil([&] { return editorSize().first == expected; }, 1000))
                << "expected " << expected << ", got " << editorSize().first;
        }
    }
    // Keeps the order in which the boxes were asked for and leaves out other requests, such as the
    // directory dialogs. With no match the result is empty, so comparing the whole vector also
    // checks how many boxes appeared.
    std::vector<std::string> boxes(const std::string& caption) const
    {
        std::vector<std::string> texts;
        for (const auto& request : dialogs->requests())
            if (request.what == "box" && request.caption == caption)
                texts.push_back(request.text);
        return texts;
    }
};

TEST_F(SetupWindowTest, opensWithTheStoredFoldersInTextOrderTheStoredFastScanAndAFixedSize)
{
    // Given in reverse, so that the sorted rows expected below cannot come from the order of
    // configuration.
    configure({base.path / "zeta", base.path / "alpha"}, false);
    openEditor();
    openSetup();
    // A fatal assertion inside a helper leaves just that helper. The test has to stop here itself,
    // or it would go on to use a setup window that may not have opened.
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(rows(setup->getFolderList()),
              (std::vector<std::string>{(base.path / "alpha").string(), (base.path / "zeta").string()}));
    EXPECT_FALSE(setup->getFastScanBox()->isSelected());
    EXPECT_EQ(setup->getTitle(), "Corvane-" + com::Settings::instance().getString("version") + " Setup");
    EXPECT_EQ(setup->getTitle().rfind("Corvane-", 0), 0u);

    const auto bounds = setup->getWindowBounds();
    EXPECT_EQ(bounds.getWidth(), gc::SetupWindow::kWidth);
    EXPECT_EQ(bounds.getHeight(), gc::SetupWindow::kHeight);
    EXPECT_FALSE(setup->getWindowImpl()->testFlag(vtc::WindowFlags::WND_RESIZEABLE));
    // The window manager is told so: the smallest and the largest size are the window's.
    XSizeHints hints{};
    long supplied = 0;
    // The call returns zero when the window carries no such hints. The flags tell which fields
    // were filled in, so they are checked before the sizes are compared.
    ASSERT_TRUE(XGetWMNormalHints(display, capture::nativeWindowId(setup), &hints, &supplied));
    EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ(hints.min_width, hints.max_width);
    EXPECT_EQ(hints.min_height, hints.max_height);
    EXPECT_EQ(hints.min_width, gc::SetupWindow::kWidth);

    // The styles with a preview, the current one selected.
    const auto styles = rows(setup->getStyleList());
    // Counting instead of searching also catches a style listed twice, and leaves room for further
    // styles in the list.
    EXPECT_EQ(std::count(styles.begin(), styles.end(), "default"), 1);
    EXPECT_EQ(std::count(styles.begin(), styles.end(), "ember"), 1);
    // Must be fatal, because the next line dereferences the pointer.
    ASSERT_NE(setup->getStyleList()->getSelectedValue(), nullptr);
    EXPECT_EQ(*setup->getStyleList()->getSelectedValue(), "default");
    screenshot(setup, "setup.png");
}

TEST_F(SetupWindowTest, anAddedFolderIsSavedAndOkScansItFileByFileThenReportsTheCollectionsCounts)
{
    configure({}, false);
    openEditor();
    openSetup();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(setup->getFastScanBox()->isSelected());

    // The answer has to be in place before the click, since the click is what asks for the
    // directory.
    dialogs->answer(base.plugins.string());
    click(button("add directory"));
    EXPECT_EQ(rows(setup->getFolderList()), std::vector<std::string>{base.plugins.string()});
    ASSERT_FALSE(dialogs->requests().empty());
    EXPECT_EQ(dialogs->requests().front().what, "directory");
    EXPECT_EQ(dialogs->requests().front().caption, "select directory");

    // Capturing starts before the click that starts the scan and ends once the dialog's OK button
    // is enabled, so anything the scan prints in between is caught.
    testing::internal::CaptureStdout();
    click(button("OK"));
    // The line break at the end makes the whole value match: a longer path that merely begins with
    // this folder would not pass.
    EXPECT_NE(readFile(base.conf()).find("in_dir=" + base.plugins.string() + "\n"), std::string::npos);
    EXPECT_TRUE(pumpUntil([&] { return !setup->isOpen(); })) << "OK left the setup window open";

    gc::ScanningDialog::Ptr dialog;
    // The condition stores the dialog as it finds it, so the pointer stays usable for the rest of
    // the test, even after the dialog has closed.
    ASSERT_TRUE(pumpUntil([&] { return (dialog = findWindow<gc::ScanningDialog>()) != nullptr; }))
        << "no scanning dialog after OK with a new folder";
    EXPECT_EQ(dialog->getTitle(), "Scan results:");
    EXPECT_FALSE(dialog->getOkButton()->isEnabled());
    // The OK button is the sign that the scan has ended: it was disabled just above and becomes
    // enabled with the report. The rows may be read from then on.
    ASSERT_TRUE(pumpUntil([&] { return !dialog->getOkButton()->isEnabled() ? false : true; }, 60000))
        << "the scan did not report within 60 s";
    const std::string printed = testing::internal::GetCapturedStdout();

    const auto listed = rows(dialog->getList());
    // Fatal because the report is cut off as the last seven rows; with fewer rows, the iterators
    // below would point before the beginning.
    ASSERT_GE(listed.size(), 7u);
    const std::vector<std::string> report(listed.end() - 7, listed.end());
    // Asks the database file through the sqlite shell rather than through the collection, so the
    // report is held against what was really stored: access 1 is a success, 2 a failure and 0 a
    // skipped file.
    const auto count = [&](const char* access) {
        return std::stoi(sqliteShell(base.db(), std::string("select count(*) from plugins where access=") + access));
    };
    EXPECT_EQ(report, (std::vector<std::string>{
                          gc::ScanningDialog::kRule, "Scan complete.", "Succeed: " + std::to_string(count("1")) + ".",
                          "Failed: " + std::to_string(count("2")) + ".", "Skipped: " + std::to_string(count("0")) + ".",
                          "Don't forget to rescan when folder content changed!", gc::ScanningDialog::kRule}));
    // Without this, a scan that stored nothing would agree with a report full of zeros.
    EXPECT_GE(count("1"), 2);

    // One row per file, each ending with its result.
    const std::vector<std::string> files(listed.begin(), listed.end() - 7);
    // The whole row must match, so a row still without its result fails.
    const std::regex finished(".*->(SUCCEED|FAILED|SKIPPED)");
    for (const auto& row : files)
        EXPECT_TRUE(std::regex_match(row, finished)) << row;
    for (const char* name : {"3BandEQ-vst.so", "PingPongPan-vst.so", "hostingShell.so"})
        EXPECT_EQ(std::count(files.begin(), files.end(), (base.plugins / name).string() + "->SUCCEED"), 1) << name;
    EXPECT_EQ(std::count(files.begin(), files.end(), (base.plugins / "hostingNoMagic.so").string() + "->FAILED"), 1);
    EXPECT_EQ(dialog->getList()->getLastVisibleIndex(), int(listed.size()) - 1) << "the report is not scrolled into view";

    // The trace goes to the module's log, never to standard output.
    EXPECT_EQ(printed.find("..."), std::string::npos) << printed;
    // The log writes "..." between path and result where the list writes "->". That is why the
    // check above looks for "..." in the captured output.
    EXPECT_NE(readFile(com::Settings::instance().getLogFilePath()).find((base.plugins / "3BandEQ-vst.so").string() + "...SUCCEED"),
              std::string::npos);

    EXPECT_FALSE(dialog->getCancelButton()->isEnabled());
    screenshot(dialog, "scan-report.png");
    click(dialog->getOkButton());
    EXPECT_TRUE(pumpUntil([&] { return !dialog->isOpen(); })) << "OK did not close the report";
    EXPECT_EQ(gc::SetupWindow::getCurrentScanningDialog(), nullptr);
}

TEST_F(SetupWindowTest, folderEditsThatMustNotChangeAnythingAndOkWithoutAScan)
{
    fs::create_directories(base.plugins / "inner");
    configure({base.plugins, base.path / "alpha"});
    // Has to run before OK is clicked: folders that the collection does not know yet would make OK
    // open the scanning dialog, as in the test before.
    com::PluginCollection::instance()->update(std::make_shared<corvane::test::FakeHostInfo>());
    openEditor();
    openSetup();
    ASSERT_FALSE(HasFatalFailure());
    const auto before = rows(setup->getFolderList());
    const auto stored = com::Settings::instance().getPluginFolders();

    // "remove directory" without a selected row.
    click(button("remove directory"));
    EXPECT_EQ(rows(setup->getFolderList()), before);
    EXPECT_EQ(com::Settings::instance().getPluginFolders(), stored);

    // "change directory" to a folder inside another configured one: refused, the old one kept.
    const int alpha = int(std::find(before.begin(), before.end(), (base.path / "alpha").string()) - before.begin());
    clickRow(setup->getFolderList(), alpha);
    ASSERT_EQ(setup->getFolderList()->getSelectedIndex(), alpha);
    dialogs->answer((base.plugins / "inner").string());
    click(button("change directory"));
    EXPECT_EQ(rows(setup->getFolderList()), before);
    EXPECT_EQ(com::Settings::instance().getPluginFolders(), stored);
    // Exactly one box: the refused change raised it, and the earlier "remove directory" without a
    // selection raised none.
    const auto refusals = boxes("Error");
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].rfind("adding folder failed: ", 0), 0u) << refusals[0];

    // The database holds both folders: OK closes without a scan.
    click(button("OK"));
    EXPECT_TRUE(pumpUntil([&] { return !setup->isOpen(); }));
    // The absence of a dialog cannot be waited for, so a late one gets 300 ms to show up before
    // the check.
    pumpFor(300);
    EXPECT_EQ(findWindow<gc::ScanningDialog>(), nullptr);
    EXPECT_TRUE(gc::SetupCtrl::isScanFinished());
}

TEST_F(SetupWindowTest, aRemovedFolderLeavesListAndSettings)
{
    configure({base.path / "zeta", base.path / "alpha"});
    openEditor();
    openSetup();
    ASSERT_FALSE(HasFatalFailure());
    // Row 0 is "alpha", although it was configured second, because the list is in text order. So
    // "zeta" is the one that stays.
    clickRow(setup->getFolderList(), 0);
    click(button("remove directory"));
    EXPECT_EQ(rows(setup->getFolderList()), std::vector<std::string>{(base.path / "zeta").string()});
    EXPECT_EQ(setup->getFolderList()->getSelectedIndex(), -1);
    EXPECT_EQ(com::Settings::instance().getPluginFolders(), std::set<std::string>{(base.path / "zeta").string()});
}

TEST_F(SetupWindowTest, holdingPlusGrowsTheEditorAtOnceThenEveryTenthAfterASecondAndCancelRestoresIt)
{
    configure({}, true, 640, 400);
    openEditor();
    openSetup();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(editorSize(), (std::pair<double, double>(640, 400)));

    const auto widthPlus = button("+", 0);
    moveTo(centreOf(widthPlus));
    pumpFor(30);
    // Taken before the press, so the time measured here is never shorter than the time the button
    // has been held. At 900 ms by this clock, the button's own second cannot be over.
    const auto pressed = std::chrono::steady_clock::now();
    mouseButton(true);
    EXPECT_TRUE(pumpUntil([&] { return editorSize().first == 645; }, 900)) << "the press did not add 5 at once";
    // The repeat starts only after one second.
    while (std::chrono::steady_clock::now() - pressed < std::chrono::milliseconds(900))
        pumpFor(10);
    EXPECT_EQ(editorSize().first, 645);
    while (std::chrono::steady_clock::now() - pressed < std::chrono::milliseconds(1500))
        pumpFor(10);
    mouseButton(false);
    pumpFor(50);
    const double held = editorSize().first;
    EXPECT_GT(held, 645);
    // Held for about 1.5 s, the button repeats at 1.0, 1.1 and so on up to 1.5 s: at most six
    // steps of 5, hence 675. Timers may run late, so a range is checked instead of one number.
    EXPECT_LE(held, 645 + 5 * 6);
    EXPECT_EQ(int(held) % 5, 0);
    EXPECT_EQ(editorSize().second, 400);
    ASSERT_FALSE(hostSizes.empty());
    EXPECT_EQ(hostSizes.back(), (std::pair<int, int>(int(held), 400)));
    pumpFor(300);
    EXPECT_EQ(editorSize().first, held) << "the size went on changing after the release";

    click(button("Cancel"));
    EXPECT_TRUE(pumpUntil([&] { return !setup->isOpen(); }));
    // Waits for the window's own bounds, which shows that the restored size reached the editor's
    // window as well as the host.
    EXPECT_TRUE(pumpUntil([&] { return editor->getWindowBounds().getWidth() == 640; }));
    EXPECT_EQ(hostSizes.back(), (std::pair<int, int>(640, 400)));
    EXPECT_EQ(com::Settings::instance().getEditorWidth(), 640u);
}

TEST_F(SetupWindowTest, minusStopsAtTheSmallestEditorAndOkStoresTheSize)
{
    configure({}, true, 110, 400);
    openEditor();
    openSetup();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(editorSize().first, 110);
    // 110 goes to 105 and then 100; the two further clicks must change nothing.
    expectWidthsAfterClicks(button("-", 0), {105, 100, 100, 100});
    EXPECT_EQ(hostSizes.back().first, 100);
    click(button("OK"));
    EXPECT_TRUE(pumpUntil([&] { return !setup->isOpen(); }));
    EXPECT_EQ(com::Settings::instance().getEditorWidth(), 100u);
    EXPECT_NE(readFile(base.conf()).find("window_width=100\n"), std::string::npos);
}

TEST_F(SetupWindowTest, plusStopsAtTheLargestEditor)
{
    // From 8185, one step gives 8190 and the next would give 8195, so it is cut to 8192. The last
    // step is therefore 2 instead of 5, which the smallest size, itself a multiple of 5, does not
    // show.
    configure({}, true, 8185, 100);
    openEditor();
    ASSERT_FALSE(HasFatalFailure());
    // The setup window is centred over the editor, so the editor's middle goes to the screen's. The
    // editor spans the screen's width and is raised at each resize (a top-level window here, not
    // one nested in a host's): a short editor leaves the size buttons below it.
    editor->setWindowLocation(Point2D(400 - 8185 / 2, 200));
    // Opened after the move, because its place follows the editor's: with the left edge at 400 -
    // 4092 = -3692, the editor's middle lies at x = 400.
    openSetup();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(editorSize().first, 8185);
    expectWidthsAfterClicks(button("+", 0), {8190, 8192, 8192, 8192});
    ASSERT_FALSE(hostSizes.empty());
    EXPECT_EQ(hostSizes.back(), (std::pair<int, int>(8192, 100)));
}

TEST_F(SetupWindowTest, anotherStyleShowsItsPreviewAndOkRestylesTheOpenEditorOnce)
{
    configure({});
    openEditor();
    ASSERT_FALSE(HasFatalFailure());
    // The editor's background before the setup window covers it.
    const Point2D middle(20, 60);
    // The starting colour is checked first so that the last check proves a change. The two
    // backgrounds are far apart, 0x1b against 0xc8 in one byte alone, so no pixel can pass for
    // both.
    EXPECT_TRUE(pumpUntil([&] { return near(pixelAt(editor, int(middle.x), int(middle.y)), 0x1b3a5c); }))
        << std::hex << pixelAt(editor, int(middle.x), int(middle.y));
    openSetup();
    ASSERT_FALSE(HasFatalFailure());

    const auto styles = rows(setup->getStyleList());
    const int ember = int(std::find(styles.begin(), styles.end(), "ember") - styles.begin());
    // A missing style would give an index equal to the number of rows; the test stops here before
    // clicking a row that does not exist.
    ASSERT_LT(ember, int(styles.size()));
    clickRow(setup->getStyleList(), ember);
    ASSERT_EQ(setup->getStyleList()->getSelectedIndex(), ember);
    const auto preview = std::dynamic_pointer_cast<vtc::SvgComponent>(setup->getPreviewPanel()->getComponent(0));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->getPreferredSize(), vardun::tavik::Dimension(100, 80));
    pumpFor(150);
    // The middle of the 100 by 80 preview, taken to screen coordinates and then made relative to
    // the setup window, whose pixels are read next.
    const Point2D shown = preview->convertPointToScreen(Point2D(50, 40)) - setup->getWindowLocation();
    EXPECT_TRUE(near(pixelAt(setup, int(shown.x), int(shown.y)), 0xc83214))
        << std::hex << pixelAt(setup, int(shown.x), int(shown.y));

    click(button("OK"));
    EXPECT_TRUE(pumpUntil([&] { return !setup->isOpen(); }));
    EXPECT_EQ(boxes("Look And Feel changed!"), std::vector<std::string>{"you need to reopen the editor."});
    EXPECT_EQ(com::Settings::instance().getStyle(), "ember");
    EXPECT_NE(readFile(base.conf()).find("style_path=ember"), std::string::npos);
    // Waited for rather than read once, since the editor may repaint some time after the setup
    // window has closed.
    EXPECT_TRUE(pumpUntil([&] { return near(pixelAt(editor, int(middle.x), int(middle.y)), 0xc83214); }))
        << "the editor kept its background: " << std::hex << pixelAt(editor, int(middle.x), int(middle.y));
    screenshot(editor, "editor-restyled.png");
}

}  // namespace setup_test
