/*
 * Puts a circuit view in a framed window on a private X server, builds a small circuit in it,
 * drives it with real pointer input and reads its pixels back. SetUp makes the display, window and
 * view that the other fixture methods use. buildCircuit registers the view with an instance before
 * it asks for the equaliser node. Menu, click and drag helpers all go through moveTo and button,
 * which pump the event loop after the input so that the toolkit can react before the next step.
 */
#include "OnScreenSupport.h"

#include <X11/Xlib.h>
#include <cairo.h>

#include <filesystem>

#include "DelegateSupport.h"
#include "gui/KelControl.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/hosting/PluginInfo.h"
#include "support/Pump.h"
#include "tools/capture/WindowCapture.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/x11/X11WindowImpl.h"
#include "widgets/XGeometrySupport.h"

namespace corvane::test {

using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using vardun::tavik::components::AComponent;
using vardun::tavik::components::X11WindowImpl;

void CircuitOnScreen::SetUp()
{
    // An ASSERT that fails here leaves SetUp at once, so later members may still be null when
    // TearDown runs.
    ASSERT_TRUE(server.ok()) << server.error();
    pumpFor(20);
    ASSERT_LT(X11WindowImpl::connectionNumber(), 0) << "the toolkit still holds a connection to another display";
    // The override has to stand before XOpenDisplay(nullptr), which takes its server from the
    // DISPLAY variable.
    useServer.emplace(server.name());
    // The test's own connection, apart from the toolkit's; it sends the pointer input and reads
    // the pixels.
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    auto lookAndFeel = freshLookAndFeel();
    window = vardun::tavik::components::FramedWindow::create(nullptr);
    window->setWindowBounds(Rectangle(0, 0, 800, 600));
    vardun::tavik::components::ui::UIManager::instance().installLookAndFeel(
        std::static_pointer_cast<AComponent>(window->getRootPane()), lookAndFeel);
    view = kc::KelCircuidView::create();
    window->getContentPane()->setLayout(vardun::tavik::components::BorderLayout::create());
    window->getContentPane()->add(view, vardun::tavik::components::BorderLayout::CENTER);
    window->open();
    ASSERT_TRUE(pumpUntil([this] { return window->isOpen(); })) << "the window did not open";
    // XTest input before the window is mapped would go to the root window.
    ASSERT_TRUE(pumpUntil([this] {
        // 400,300 is the middle of the 800x600 window. The move is repeated on each poll until the
        // window reported under the pointer is this one.
        return widgets_test::movePointer(display, 400, 300) == capture::nativeWindowId(window);
    })) << "the window never showed under the pointer";
}

// googletest calls TearDown even after a fatal failure in SetUp, hence the tests for null. The
// view is unregistered and the instance closed while the window is still open.
void CircuitOnScreen::TearDown()
{
    if (releaseInstance)
        releaseInstance();
    if (window)
        window->close();
    // The toolkit gets time to drop its connection by itself and is made to close it otherwise;
    // the next SetUp refuses to start while one is open.
    pumpUntil([] { return X11WindowImpl::connectionNumber() < 0; });
    if (X11WindowImpl::connectionNumber() >= 0)
        X11WindowImpl::closeDisplay();
    if (display != nullptr)
        XCloseDisplay(display);
    // The override goes last, after both connections to the private server have been dealt with.
    useServer.reset();
}

namespace {

using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;

// Answers the version query with a VST 2 version and every other opcode with 0, the protocol's
// reply for a request not handled.
std::intptr_t hostCallback(platform::vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == platform::vst2::audioMasterVersion ? platform::vst2::kVstVersion : 0;
}

// The location is set before the node joins the view. Nodes get z 4 by default, entry and exit
// 4.5, links 5 and flags 1, which keeps the kinds in separate layers.
template <class Node>
void place(const kc::KelCircuidView::Ptr& view, const std::shared_ptr<Node>& node, Point2D at, float z = 4.0f)
{
    node->setLocation(at);
    view->addAtZOrder(node, z, true);
}

// Both ends are set before the view receives the connection. An end can be a port, an entry or
// exit node, or a knob.
template <class Tag>
void link(const kc::KelCircuidView::Ptr& view, const std::shared_ptr<kc::KelComponent>& a,
          const std::shared_ptr<kc::KelComponent>& b)
{
    auto connection = kc::KelConcreteConnection<Tag>::create();
    connection->setSource(a);
    connection->setTarget(b);
    view->addAtZOrder(connection, 5.0f, false);
}

}  // namespace

std::shared_ptr<kc::KelProcessorNode> createEqualizerNode(const kc::KelCircuidView::Ptr& view)
{
    ::processing::PluginInfo equalizer;
    equalizer.location = kEqualizerModule;
    equalizer.plugin_type = kel::processing::kFormatVst2;
    return kc::getComponentFactory(view).getPluginCreator()(view, equalizer);
}

// Call it once per test, and not in addition to buildCircuit, which calls it too: releaseInstance
// holds one instance. The returned reference lives as long as that function object does.
kel::processing::CorvanePlug& CircuitOnScreen::openInstance()
{
    auto instance = std::make_shared<Instance>(&hostCallback);
    instance->open();
    instance->registerView(view);
    // The lambda owns the instance and a copy of the view pointer, so both outlive this call. It
    // unregisters the view before closing the instance.
    releaseInstance = [instance, view = view] {
        kel::processing::CorvanePlug::unregisterView(view);
        instance->close();
    };
    return *instance;
}

void CircuitOnScreen::buildCircuit()
{
    using namespace kc;
    circuit.entry = KelConcreteIO<ioTypes::Entry>::create();
    circuit.exit = KelConcreteIO<ioTypes::Exit>::create();
    circuit.volume = KelConcreteProcessor<processorTypes::Volume>::create();
    circuit.dcTester = KelConcreteProcessor<processorTypes::DCTester>::create();
    openInstance();
    circuit.equalizer = createEqualizerNode(view);
    circuit.knob1 = KelConcreteParameter<contollerTypes::StdKnob>::create();
    circuit.knob2 = KelConcreteParameter<contollerTypes::StdKnob>::create();
    // Ports must exist before the links below, because front() on an empty port list is undefined.
    // The equaliser gets its ports from its module.
    circuit.volume->createPorts(1, 1);
    circuit.dcTester->createPorts(1, 1);

    place(view, circuit.entry, Point2D(40, 220), 4.5f);
    place(view, circuit.volume, Point2D(180, 100));
    place(view, circuit.dcTester, Point2D(420, 110));
    place(view, circuit.equalizer, Point2D(260, 300));
    place(view, circuit.knob1, Point2D(580, 120));
    place(view, circuit.knob2, Point2D(600, 330));
    place(view, circuit.exit, Point2D(680, 220), 4.5f);
    for (const auto& node : {std::static_pointer_cast<KelProcessorNode>(circuit.volume),
                             std::static_pointer_cast<KelProcessorNode>(circuit.dcTester),
                             std::static_pointer_cast<KelProcessorNode>(circuit.equalizer)})
        node->layoutPorts();
    // The signal path runs entry, volume, DC tester, exit; the equaliser stays unlinked, and the
    // two knobs are joined by a parameter link.
    link<connectionTypes::IO>(view, circuit.entry, circuit.volume->getInputPorts().front());
    link<connectionTypes::IO>(view, circuit.volume->getOutputPorts().front(), circuit.dcTester->getInputPorts().front());
    link<connectionTypes::IO>(view, circuit.dcTester->getOutputPorts().front(), circuit.exit);
    link<connectionTypes::Parameter>(view, circuit.knob1, circuit.knob2);
    circuit.knob1->setUpperFlagText("gain");
    circuit.knob2->setUpperFlagText("level");
    for (const auto& target : {std::static_pointer_cast<KelComponent>(circuit.volume),
                               std::static_pointer_cast<KelComponent>(circuit.dcTester),
                               std::static_pointer_cast<KelComponent>(circuit.knob1),
                               std::static_pointer_cast<KelComponent>(circuit.knob2)}) {
        auto flag = KelFlag::create();
        flag->setTarget(target);
        view->addAtZOrder(flag, 1.0f, false);
    }
    view->redraw();
    pumpFor(150);
}

vardun::tavik::CairoImageSurface::Ptr CircuitOnScreen::settledCapture()
{
    bool settled = false;
    // The callback runs between reads: pumping lets the toolkit paint, and XSync waits until the
    // server has processed this connection's requests.
    auto shot = capture::settledCapture(display, capture::nativeWindowId(window), [this] {
        pumpFor(60);
        XSync(display, False);
    }, settled, 5);
    // A fatal assertion cannot be used in a function that returns a value, so an unsettled shot is
    // reported and still returned.
    EXPECT_TRUE(settled) << "the window's pixels never settled";
    return shot;
}

vardun::tavik::CairoImageSurface::Ptr CircuitOnScreen::settledCaptureWithMenus(
    const std::vector<std::shared_ptr<vardun::tavik::components::PopupMenu>>& menus)
{
    auto shot = settledCapture();
    if (!shot)
        return shot;
    const auto frame = capture::nativeWindowId(window);
    cairo_t* cr = cairo_create(shot->getCairoSurface());
    for (const auto& menu : menus) {
        // A null or hidden menu yields no popup, hence id 0 and no picture, and is passed over
        // below.
        const auto popup = menu && menu->isPopupVisible() ? menu->getWindow() : nullptr;
        const auto id = popup ? capture::nativeWindowId(popup) : 0;
        const auto picture = id ? capture::captureWindow(display, id) : nullptr;
        int x = 0, y = 0;
        ::Window child = 0;
        if (!picture || !XTranslateCoordinates(display, id, frame, 0, 0, &x, &y, &child))
            continue;
        // x and y are the popup's origin in the frame's coordinates: a popup at 300,200 on the
        // screen over a frame at 10,5 is painted at 290,195. Later menus cover earlier ones.
        cairo_set_source_surface(cr, picture->getCairoSurface(), x, y);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_mark_dirty(shot->getCairoSurface());
    return shot;
}

// The shot must not be null. The folder is created first because cairo does not create
// directories.
void CircuitOnScreen::keep(const vardun::tavik::CairoImageSurface::Ptr& shot, const std::string& name)
{
    const std::filesystem::path folder(CORVANE_SCREENSHOT_DIR);
    std::filesystem::create_directories(folder);
    cairo_surface_write_to_png(shot->getCairoSurface(), (folder / (name + ".png")).c_str());
}

Point2D CircuitOnScreen::inShot(const Point2D& contentPoint) const
{
    return view->getContentPanel()->convertPointToScreen(contentPoint) - window->convertPointToScreen(Point2D(0, 0));
}

Point2D CircuitOnScreen::onScreen(const std::shared_ptr<AComponent>& component) const
{
    return component->convertPointToScreen(Point2D(component->getWidth() * 0.5, component->getHeight() * 0.5));
}

// Fractions are cut off, so 120.7 goes to pixel 120.
void CircuitOnScreen::moveTo(const Point2D& screen)
{
    widgets_test::movePointer(display, int(screen.x), int(screen.y));
    pumpFor(20);
}

void CircuitOnScreen::button(unsigned number, bool down)
{
    widgets_test::pointerButton(display, number, down);
    pumpFor(20);
}

// With 8 steps from 0,0 to 80,40 the first stop is 10,5 and the last exactly 80,40. Several moves
// give the toolkit motion to follow between press and release.
void CircuitOnScreen::drag(const Point2D& from, const Point2D& to, int steps)
{
    moveTo(from);
    button(1, true);
    for (int i = 1; i <= steps; ++i)
        moveTo(from + Point2D((to.x - from.x) * i / steps, (to.y - from.y) * i / steps));
    button(1, false);
}

std::shared_ptr<vardun::tavik::components::PopupMenu> CircuitOnScreen::openMenuAt(const Point2D& screen)
{
    moveTo(screen);
    button(3, true);
    button(3, false);
    auto* control = kel::gui::getControlForComponent(view);
    pumpUntil([control] { return control->getCurrentPopup() && control->getCurrentPopup()->isPopupVisible(); });
    const auto menu = control->getCurrentPopup();
    // The wait may have run out, so the popup is tested again before it is handed over.
    return menu && menu->isPopupVisible() ? menu : nullptr;
}

void CircuitOnScreen::choose(const std::shared_ptr<AComponent>& entry)
{
    pumpFor(100);  // the popup's window reaches the server
    moveTo(onScreen(entry));
    button(1, true);
    button(1, false);
}

}  // namespace corvane::test
