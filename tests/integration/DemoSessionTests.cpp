// A user's first circuit end to end: tools/demo-session.txt, driven by corvane-session with real X
// input, builds the circuit in corvane-host's editor on a fresh copy of the install (settings and
// database empty); the saved circuit is then heard in new host processes, in process and with the EQ
// in the bridge, and opened again in a third one.

#include <gtest/gtest.h>

#include "editor/Screen.h"
#include "support/PrivateXServer.h"
#include "support/ProgramRun.h"
#include "tools/host/AudioFiles.h"
#include "tools/session/SessionScript.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using corvane::test::runCommand;
using corvane::test::Picture;
using session::Box;
using session::Target;

const std::string kEq = "/usr/lib/vst/3BandEQ-vst.so";

/// The mean difference of the colour channels of two pictures of one size over `area` (0..255).
double difference(const Picture& one, const Picture& other, const Box& area)
{
    const int x0 = std::max(0, int(area.x));
    const int y0 = std::max(0, int(area.y));
    const int x1 = std::min(one.width(), int(area.x + area.width));
    const int y1 = std::min(one.height(), int(area.y + area.height));
    double sum = 0;
    long count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int shift : {0, 8, 16}) {
                sum += std::abs(int((one.at(x, y) >> shift) & 0xff) - int((other.at(x, y) >> shift) & 0xff));
                ++count;
            }
    return count == 0 ? 0 : sum / double(count);
}

/// The right channel's and the left's peak over the second second of a render.
std::pair<double, double> lateLevels(const corvane::host::AudioBuffer& audio)
{
    double left = 0;
    double right = 0;
    for (std::size_t i = audio.frames() / 2; i < audio.frames(); ++i) {
        left = std::max(left, double(std::abs(audio.channels.at(0)[i])));
        right = std::max(right, double(std::abs(audio.channels.at(1)[i])));
    }
    return {right, left};
}

class DemoSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kEq))
            GTEST_SKIP() << kEq << " is missing: dpf-plugins-vst is not installed";
        ASSERT_TRUE(m_server.ok()) << m_server.error();
        m_folder = fs::temp_directory_path() / ("corvane-demo-session-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(home());
        // Files, not links: corvane.so finds its settings and database next to the file it was loaded
        // from. Those of the install itself stay behind: the session starts from none, and other
        // tests may be writing them meanwhile.
        for (const auto& entry : fs::directory_iterator(CORVANE_DIST_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "corvane.conf" || name == "corvane.log" || name.rfind("corvane_plugin_db_dump", 0) == 0)
                continue;
            fs::copy(entry.path(), fs::path(home()) / name, fs::copy_options::recursive);
        }
    }
    void TearDown() override
    {
        if (m_folder.empty())
            return;
        // The pictures stay for whoever looks at the run.
        for (const char* picture : {"demo-editor.png", "demo-eq-editor.png", "demo-script.png", "demo-reloaded.png"})
            if (fs::exists(m_folder / picture))
                fs::copy_file(m_folder / picture, corvane::test::screenshotPath(picture), fs::copy_options::overwrite_existing);
        fs::remove_all(m_folder);
    }

    std::string home() const { return (m_folder / "home").string(); }
    std::string file(const std::string& name) const { return (m_folder / name).string(); }

    /// Runs a steps file against corvane-host's editor of the copied install, at most `seconds`.
    corvane::test::ProgramRun session(const std::string& steps, const std::string& trace, const std::string& hostOptions,
                                      int seconds)
    {
        // The session answers the folder chooser with the keyboard: dialogs on, whatever the suite sets.
        // Under AddressSanitizer the host's leak check is off: the EQ's editor loads a GL driver that
        // is unloaded again before the exit, so what it keeps cannot be named or suppressed.
        return runCommand("env -u CORVANE_NO_DIALOGS ASAN_OPTIONS=detect_leaks=0 DISPLAY=" + m_server.name() +
                              " CORVANE_DEMO_HOME=" + home() +
                              " CORVANE_DEMO_PICTURES=" + m_folder.string() + " " + CORVANE_SESSION_PROGRAM + " --trace " +
                              trace + " " + steps + " -- " + CORVANE_HOST_PROGRAM + " editor " + home() +
                              "/corvane.so --signal sine:440 " + hostOptions,
                          seconds);
    }

    /// Renders 2 s of the 440 Hz sine through the saved circuit, the knobs at 0.5 and 0.75.
    corvane::host::AudioBuffer render(const std::string& out, const std::string& environment = {})
    {
        const auto run = runCommand(environment + " " + std::string(CORVANE_HOST_PROGRAM) + " process " + home() +
                                        "/corvane.so --load " + file("circuit.bin") +
                                        " --param 0=0.5 --param 1=0.75 --signal sine:440 --seconds 2 --out " + file(out),
                                    120);
        EXPECT_EQ(run.status, 0) << run.output;
        return corvane::host::readAudioFile(file(out));
    }

    corvane::test::PrivateXServer m_server{"1280x1024x24"};
    fs::path m_folder;
};

TEST_F(DemoSession, aUserBuildsTheFirstCircuitHearsItAndOpensItAgain)
{
    // The editor before anything is added: the background every node's place is compared with.
    std::ofstream(file("empty.txt")) << "wait window \"corvane-host 0\"\nwait component KelConcreteIO \"in 1\"\n"
                                        "shot \"corvane-host 0\" "
                                     << file("empty.png") << "\nclose \"corvane-host 0\"\n";
    const auto empty = session(file("empty.txt"), file("empty.trace"), "", 60);
    ASSERT_EQ(empty.status, 0) << empty.output;

    const auto built = session(std::string(CORVANE_SOURCE_DIR) + "/tools/demo-session.txt", file("session.trace"),
                               "--save " + file("circuit.bin"), 400);
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_EQ(built.output.find(" not found"), std::string::npos) << built.output;
    ASSERT_GT(fs::file_size(file("circuit.bin")), 0u) << "the host saved no circuit at the close";

    // What the trace says was drawn: the six nodes, the two host knobs, the script's log.
    session::Trace trace(file("session.trace"));
    trace.readMore();
    EXPECT_TRUE(trace.sawText("*gain.lua loaded:*")) << "the script's log did not show its loading";
    const std::vector<Target> placed = {
        {Target::Kind::Component, "KelConcreteIO", "in 1"},
        {Target::Kind::Component, "KelConcreteProcessor", "3 Band EQ"},
        {Target::Kind::Component, "KelConcreteProcessor", "gain"},
        {Target::Kind::Component, "KelConcreteProcessor", "Volume"},
        {Target::Kind::Component, "KelConcreteProcessor", "Pan"},
        {Target::Kind::Component, "KelConcreteIO", "out 1"},
        {Target::Kind::Component, "KelConcreteParameter", "host par. 1"},
        {Target::Kind::Component, "KelConcreteParameter", "host par. 2"},
    };
    std::vector<Box> boxes;
    for (const auto& target : placed) {
        const auto box = trace.find(target);
        ASSERT_TRUE(box) << target.text << " was never drawn";
        boxes.push_back(*box);
    }

    // Saved and reopened in another host process: the same circuit where it was.
    const auto reopened = session(std::string(CORVANE_SOURCE_DIR) + "/tools/demo-reload.txt", file("reload.trace"),
                                  "--load " + file("circuit.bin"), 120);
    ASSERT_EQ(reopened.status, 0) << reopened.output;

    const Picture background(file("empty.png"));
    const Picture editor(file("demo-editor.png"));
    const Picture reloaded(file("demo-reloaded.png"));
    ASSERT_TRUE(background.ok() && editor.ok() && reloaded.ok());
    for (const Picture* picture : {&editor, &reloaded}) {
        EXPECT_EQ(picture->width(), 800);
        EXPECT_EQ(picture->height(), 600);
    }
    ASSERT_EQ(background.width(), editor.width());
    ASSERT_EQ(background.height(), editor.height());
    // The host's window sits at (0, 0): root coordinates are the picture's. The entry and exit are
    // there from the start; every added element's place differs from the empty circuit.
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (placed[i].type != "KelConcreteIO")
            EXPECT_GT(difference(editor, background, boxes[i]), 10.0) << placed[i].text << " is not drawn where the trace put it";
        EXPECT_LT(difference(editor, reloaded, boxes[i]), 6.0) << placed[i].text << " looks otherwise after reopening";
    }
    for (const char* other : {"demo-eq-editor.png", "demo-script.png"}) {
        const Picture window(file(other));
        EXPECT_TRUE(window.ok()) << other;
        EXPECT_GT(window.width() * window.height(), 0) << other;
    }

    // Heard: 0.5 x 1 (EQ at its defaults) x 0.5 (gain) x 1 (Volume) x 0.75 (Pan, right) = 0.1875, left 0.0625.
    const auto local = render("out.wav");
    ASSERT_EQ(local.channels.size(), 2u);
    const auto [right, left] = lateLevels(local);
    EXPECT_NEAR(right, 0.1875, 0.1875 * 0.01);
    ASSERT_GT(left, 0.0);
    EXPECT_NEAR(right / left, 3.0, 0.03);
    // Rendered again: the same samples.
    const auto again = render("again.wav");
    EXPECT_EQ(again.channels, local.channels);
    // The EQ in the bridge program: the same sound.
    const auto bridged = render("bridged.wav", "env CORVANE_BRIDGE_MODULES=" + kEq);
    ASSERT_EQ(bridged.channels.size(), local.channels.size());
    ASSERT_EQ(bridged.frames(), local.frames());
    double worst = 0;
    for (std::size_t c = 0; c < local.channels.size(); ++c)
        for (std::size_t i = 0; i < local.frames(); ++i)
            worst = std::max(worst, double(std::abs(bridged.channels[c][i] - local.channels[c][i])));
    EXPECT_LE(worst, 1e-6) << "the bridged render departs from the local one";
}

}  // namespace
