// A hosted plug-in's editor in a toolkit window on a real X server (the suite runs under xvfb-run).
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <thread>

#include "hosting/HostingRig.h"
#include "processing/Plugin.h"
#include "processing/model/ModelFactory.h"
#include "processing/pluginTypes/VSTPluginImpl.h"
#include "support/Pump.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/geometry/Dimension.h"

namespace {

using namespace corvane::test;
using namespace vardun::tavik::components;
namespace vst2 = platform::vst2;

class PluginEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            GTEST_SKIP() << "the editor tests need a display (xvfb-run -a)";
        RedrawManager::installResolver();
        toolkit()->startTimerPump();
    }
    void TearDown() override
    {
        if (window)
            window->close();
        window.reset();
        pumpFor(60);
        if (display != nullptr)
            XCloseDisplay(display);
    }
    static WindowToolkit* toolkit() { return WindowToolkit::getDefaultToolkit(); }

    Display* display = nullptr;
    FramedWindow::Ptr window;
};

TEST_F(PluginEditor, theEditorOpensAsAChildOfTheToolkitWindowAndReportsItsSizes)
{
    auto info = std::make_shared<KindHostInfo>(3);
    auto node = kel::processing::ModelFactory::instance().createPlugin<kel::processing::Plugin>(
        "kel.processing.vst2x.Plugin('" + testPlugin("hostingTest") + "')", info);
    ASSERT_TRUE(node->hasEditor());
    PropertyLog log;
    node->addPropertyListener(log.listener());

    window = FramedWindow::create(vardun::tavik::components::Window::Ptr());
    window->setWindowBounds(vardun::tavik::Rectangle(40, 30, 300, 200));
    window->open();
    ASSERT_TRUE(pumpUntil([&] { return window->isOpen(); })) << "the toolkit window did not open";
    node->openEditor(window);

    auto* effect = std::dynamic_pointer_cast<kel::processing::VSTPluginImpl>(node->getImpl())->getEffect();
    const auto editor = static_cast<::Window>(effect->dispatcher(effect, vst2::effVendorSpecific, kEditorWindow, 0, nullptr, 0.0f));
    ASSERT_NE(editor, 0u);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ASSERT_NE(XQueryTree(display, editor, &root, &parent, &children, &count), 0);
    if (children != nullptr)
        XFree(children);
    EXPECT_EQ(parent, reinterpret_cast<::Window>(window->getWindowImpl()->getNativeHandle()));

    using Size = vardun::tavik::Dimension;
    ASSERT_EQ(log.count("editor-size"), 1);
    EXPECT_EQ(log.last<Size>("editor-size").second.width, 200);
    EXPECT_EQ(log.last<Size>("editor-size").second.height, 100);
    effect->dispatcher(effect, vst2::effVendorSpecific, kSizeWindow, 320, nullptr, 240.0f);
    ASSERT_EQ(log.count("editor-size"), 2);
    EXPECT_EQ(log.last<Size>("editor-size").second.width, 320);
    EXPECT_EQ(log.last<Size>("editor-size").second.height, 240);

    node->editorIdle();
    node->closeEditor(window);
    EXPECT_EQ(effect->dispatcher(effect, vst2::effVendorSpecific, kEditorWindow, 0, nullptr, 0.0f), 0);
}

}  // namespace
