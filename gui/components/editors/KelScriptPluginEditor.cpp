/*
 * Builds a script plug-in's log view in a window and feeds it text. The maker filed at start-up
 * hands the editor out as an IScriptLogView; create puts the list and the button into the window's
 * content pane. Log text passes from appendLog through the toolkit's delayed queue to appendLines,
 * which trims, splits and shows it. The delayed work and the button reach the editor through
 * m_self.
 */
#include "gui/components/editors/KelScriptPluginEditor.h"

#include <utility>

#include "gui/components/KelLookAndFeel.h"
#include "processing/pluginTypes/script/ScriptLogViewFactory.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/borders/SolidBorder.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/lists/List.h"
#include "vardun/tavik/components/scrolling/ScrollPane.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace kel::gui::components {

namespace vtc = vardun::tavik::components;

namespace {

// Script plug-ins find their editor through the factory: filed once the program's code is loaded.
const bool s_makerFiled = [] {
    kel::processing::ScriptLogViewFactory::setMaker(
        [](const kel::processing::ScriptLogViewFactory::WindowPtr& window, int width, int height) {
            return std::static_pointer_cast<kel::processing::IScriptLogView>(
                KelScriptPluginEditor::create(window, vardun::tavik::Dimension(width, height)));
        });
    return true;
}();

}  // namespace

KelScriptPluginEditor::Ptr KelScriptPluginEditor::create(const std::shared_ptr<vtc::Window>& window,
                                                         const vardun::tavik::Dimension& size)
{
    Ptr editor(new KelScriptPluginEditor());
    // Must be set before build: createButtonPanel copies it into the button's listener, and an
    // empty copy would never lock, leaving the button without effect.
    editor->m_self = editor;
    if (window)
        editor->build(window, size);
    return editor;
}

KelScriptPluginEditor::~KelScriptPluginEditor() = default;

void KelScriptPluginEditor::build(const std::shared_ptr<vtc::Window>& window, const vardun::tavik::Dimension& size)
{
    vtc::ui::UIManager::instance().installLookAndFeel(std::static_pointer_cast<vtc::AComponent>(window->getRootPane()),
                                                      ui::KelLookAndFeel::create());
    createLogList(window);
    createButtonPanel(window);
    const auto content = window->getContentPane();
    content->setSize(size);
    content->revalidate();
}

void KelScriptPluginEditor::createLogList(const std::shared_ptr<vtc::Window>& window)
{
    m_logList = LogList::create();
    m_scrollPane = vtc::ScrollPane::create(m_logList);
    m_scrollPane->setBorder(vtc::SolidBorder::create());
    window->getContentPane()->add(m_scrollPane, vtc::BorderLayout::CENTER, -1);
}

void KelScriptPluginEditor::createButtonPanel(const std::shared_ptr<vtc::Window>& window)
{
    auto panel = vtc::Panel::create();
    m_reloadButton = vtc::Button::create("reload script");
    // The editor owns the button, so a strong reference in the button's listener would keep the
    // editor alive through its own member.
    const std::weak_ptr<KelScriptPluginEditor> self = m_self;
    m_reloadButton->vtc::DefaultButtonModell::ActionSender::addEventListener(
        [self](void*, const vtc::events::ActionEvent&) {
            const auto editor = self.lock();
            // The action is empty until setReloadAction is called, and calling an empty
            // std::function throws.
            if (!editor || !editor->m_reloadAction)
                return;
            const auto action = editor->m_reloadAction;  // the action may replace itself
            action();
        });
    panel->add(m_reloadButton, -1);
    window->getContentPane()->add(panel, vtc::BorderLayout::SOUTH, -1);
}

void KelScriptPluginEditor::setReloadAction(std::function<void()> action)
{
    m_reloadAction = std::move(action);
}

void KelScriptPluginEditor::appendLog(const std::string& text)
{
    // m_self is written once, before create returns the editor, so another thread copying it here
    // reads a value that no longer changes.
    const std::weak_ptr<KelScriptPluginEditor> self = m_self;
    vtc::WindowToolkit::getDefaultToolkit()->invokeLater(
        [self, text] {
            if (const auto editor = self.lock())
                editor->appendLines(text);
        },
        kAppendDelayMs, self);
}

void KelScriptPluginEditor::appendLines(const std::string& text)
{
    // The list is missing when the editor was created without a window. The test covers the scroll
    // pane too, since createLogList makes both.
    if (!m_logList)
        return;
    auto& model = static_cast<LogList::Model&>(*m_logList);
    // Tested once per call, before anything is added: 500 entries stay as they are, while 501 lose
    // the first 251 and keep 250. A text of many lines can therefore take the list past 500 until
    // the next call.
    if (model.getSize() > kMaxEntries)
        for (int i = 0; i < kTrimmed; ++i)
            model.remove(0);
    // For "a\nb\n" the first round finds end 1 and adds "a", the second starts at 2, finds 3 and
    // adds "b", and the third starts at 4, finds nothing and adds an empty piece. A start equal to
    // the length is allowed by substr. An empty text adds one empty entry.
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        // The model's add announces the interval [n, n] itself.
        model.add(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // Tested after the add, so that the last piece, with no newline behind it, is listed too.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    m_scrollPane->revalidate();
    // The loop has added at least one entry, so this index is never -1.
    m_logList->ensureIndexIsVisible(model.getSize() - 1);
    m_logList->revalidate();
    m_logList->redraw();
}

}  // namespace kel::gui::components
