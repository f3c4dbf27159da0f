// A hosted plug-in's editor opened and closed from its node in the circuit: the node's (e) button
// (drawn or plain) pressed through XTest opens "<name> editor" with the equaliser drawn in it, the next press closes
// it, a third opens a new window; removing the node closes an open editor. The node's menu, chosen
// from by real clicks, shows its details and opens and closes the same editor. Bridged through the real
// Corvane.bridge, the frame's only child is the bridge's window, made by another X client.

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CircuitWindowsSupport.h"
#include "gui/KelBrowserCircuit.h"
#include "gui/KelWindows.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/ui/svg/AKelDualUI.h"
#include "gui/components/circuit/ui/svg/KelSvgComponentUI.h"
#include "gui/components/editors/KelPluginEditor.h"
#include "gui/components/editors/KelPluginEditorCtrl.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/hosting/PluginInfo.h"
#include "support/BridgedModules.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"

namespace circuitwindows_test {
namespace {

using kc::KelPluginEditor;
const std::string kThreeBandEq = "/usr/lib/vst/3BandEQ-vst.so";

std::vector<::Window> childrenOf(Display* display, ::Window window)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<::Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children) {
        result.assign(children, children + count);
        XFree(children);
    }
    return result;
}

/// The node's (e) button: the "tavik-button" of its drawn document, or the plain delegate's button.
std::shared_ptr<tc::AComponent> editorButtonOf(const kc::KelProcessorNode::Ptr& node)
{
    std::shared_ptr<tc::ui::AComponentUI> ui = node->getUI();
    if (const auto dual = std::dynamic_pointer_cast<kc::ui::AKelDualUI>(ui))
        ui = dual->getActiveUI();
    if (const auto drawn = std::dynamic_pointer_cast<kc::ui::KelSvgComponentUI>(ui)) {
        std::vector<tc::SvgComponent::DummyPtr> buttons;
        if (const auto image = drawn->getImageComponent())
            image->getDummiesByClass(".tavik-button", buttons);
        return buttons.size() == 1 ? buttons.front() : nullptr;
    }
    for (const auto& child : node->getComponents())
        if (auto button = std::dynamic_pointer_cast<tc::Button>(child.get()))
            return button;
    return nullptr;
}

// The equaliser's OpenGL driver leaks when the equaliser is unloaded: under AddressSanitizer only the
// bridged equaliser (loaded in the bridge's process) runs.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_THE_EQUALISER_IN_THIS_PROCESS() \
    GTEST_SKIP() << "the equaliser's OpenGL driver leaks when it is unloaded from this process"
#else
#define SKIP_THE_EQUALISER_IN_THIS_PROCESS() (void)0
#endif

class PluginEditorToggle : public CircuitWindows {
protected:
    void SetUp() override
    {
        if (::access(kThreeBandEq.c_str(), R_OK) != 0)
            GTEST_SKIP() << kThreeBandEq << " is not installed (dpf-plugins-vst)";
        CircuitWindows::SetUp();
    }

    /// The equaliser's node, added through the browsers' road into the circuit.
    void addEqualiser()
    {
        ::processing::PluginInfo info;
        info.location = kThreeBandEq;
        info.plugin_type = kel::processing::kFormatVst2;
        const auto circuit = kel::gui::getBrowserCircuit();
        node = std::dynamic_pointer_cast<kc::KelProcessorNode>(circuit->createPlugin(view, info));
        ASSERT_TRUE(node);
        circuit->addNode(view, node);
        view->getSelection()->setVisible(false);
        pumpFor(100);
        editorButton = editorButtonOf(node);
        ASSERT_TRUE(editorButton) << "the plug-in node has no (e) button";
    }
    void pressEditorButton() { clickAt(centreOnScreen(editorButton)); }
    /// The node's editor window as its property names it.
    std::shared_ptr<tc::Window> editorOfNode() const
    {
        std::weak_ptr<tc::Window> window;
        node->getClientProperty(kel::gui::kPluginEditorKey, window);
        return window.lock();
    }
    KelPluginEditor::Ptr waitForOpenEditor()
    {
        const auto window = waitForWindow<KelPluginEditor>(5000);
        if (!window)
            return nullptr;
        const auto controller = std::dynamic_pointer_cast<kc::KelPluginEditorCtrl>(window->getEditorCtrl());
        if (!controller || !pumpUntil([&] { return controller->isEditorOpen(); }, 5000))
            return nullptr;
        return window;
    }
    ::Window nativeId(const tc::Window::Ptr& window) const
    {
        return reinterpret_cast<::Window>(window->getWindowImpl()->getNativeHandle());
    }

    kc::KelProcessorNode::Ptr node;
    std::shared_ptr<tc::AComponent> editorButton;
};

TEST_F(PluginEditorToggle, theEditorButtonOpensClosesAndReopensTheEqualisersEditor)
{
    SKIP_THE_EQUALISER_IN_THIS_PROCESS();
    addEqualiser();
    ASSERT_FALSE(HasFatalFailure());
    pressEditorButton();
    auto first = waitForOpenEditor();
    ASSERT_TRUE(first) << "the (e) button opened no editor";
    EXPECT_EQ(first->getTitle(), node->getName() + " editor");
    EXPECT_EQ(editorOfNode(), first);
    EXPECT_TRUE(first->doesNotPaint());
    EXPECT_EQ(first->getParentWindow(), frame);
    ASSERT_TRUE(pumpUntil([&] { return !childrenOf(display, nativeId(first)).empty(); }, 3000))
        << "the equaliser put no window into ours";
    pumpFor(500);
    screenshot(DefaultRootWindow(display), "plugin-editor-from-node.png");

    pressEditorButton();
    EXPECT_TRUE(closes(first)) << "the second press left the editor open";
    EXPECT_FALSE(editorOfNode());
    const std::weak_ptr<tc::Window> firstWeak = first;
    first.reset();

    pressEditorButton();
    const auto second = waitForOpenEditor();
    ASSERT_TRUE(second) << "the third press opened no editor";
    EXPECT_NE(second, firstWeak.lock()) << "a closed editor window was reused";

    // Removing the node closes its editor.
    kel::gui::getControlForComponent(view)->removeComponent(view, node);
    EXPECT_TRUE(closes(second)) << "the editor outlived its node";
}

TEST_F(PluginEditorToggle, theNodesMenuShowsTheEqualisersDetailsAndOpensAndClosesItsEditor)
{
    SKIP_THE_EQUALISER_IN_THIS_PROCESS();
    {
        const PlainNodes plain;
        addEqualiser();
    }
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(showDetailsThroughTheMenu(node));

    ASSERT_NO_FATAL_FAILURE(toggleEditorThroughTheMenu(node));
    const auto editor = waitForOpenEditor();
    ASSERT_TRUE(editor) << "\"open/close editor...\" opened no editor";
    EXPECT_EQ(editor->getTitle(), node->getName() + " editor");
    EXPECT_EQ(editorOfNode(), editor);
    EXPECT_TRUE(editor->doesNotPaint());
    ASSERT_TRUE(pumpUntil([&] { return !childrenOf(display, nativeId(editor)).empty(); }, 3000))
        << "the equaliser put no window into ours";

    ASSERT_NO_FATAL_FAILURE(toggleEditorThroughTheMenu(node));
    EXPECT_TRUE(closes(editor)) << "the second \"open/close editor...\" left the editor open";
    EXPECT_FALSE(editorOfNode());
}

TEST_F(PluginEditorToggle, aBridgedEqualisersEditorIsTheBridgesWindowInOurFrame)
{
    corvane::test::BridgedModules bridged(kThreeBandEq);
    addEqualiser();
    ASSERT_FALSE(HasFatalFailure());
    pressEditorButton();
    const auto editor = waitForOpenEditor();
    ASSERT_TRUE(editor) << "the (e) button opened no bridged editor";
    EXPECT_EQ(editor->getTitle(), node->getName() + " editor");
    const auto controller = std::dynamic_pointer_cast<kc::KelPluginEditorCtrl>(editor->getEditorCtrl());
    ASSERT_TRUE(controller);
    EXPECT_FALSE(controller->getIdleTimer()) << "the bridge idles its editors itself";

    ::Window nested = 0;
    ASSERT_TRUE(pumpUntil([&] {
        const auto children = childrenOf(display, nativeId(editor));
        nested = children.size() == 1 ? children[0] : 0;
        return nested != 0 && !childrenOf(display, nested).empty();
    }, 5000)) << "no bridge window in the frame";
    EXPECT_EQ(childrenOf(display, nativeId(editor)).size(), 1u);
    // X resource ids carry their client in the bits above the server's resource mask (21 bits with
    // the server's default limit of 256 clients).
    const unsigned long clientBits = ~0x1FFFFFul;
    EXPECT_NE(nested & clientBits, nativeId(editor) & clientBits) << "the nested window is our own";
    pumpFor(800);
    screenshot(DefaultRootWindow(display), "plugin-editor-bridged-from-node.png");

    kel::gui::getControlForComponent(view)->removeComponent(view, node);
    EXPECT_TRUE(closes(editor)) << "the bridged editor outlived its node";
}

}  // namespace
}  // namespace circuitwindows_test
