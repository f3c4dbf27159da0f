#include "gui/components/setup/SetupWindow.h"

#include <list>

#include "com/Settings.h"
#include "gui/components/KelLookAndFeel.h"
#include "gui/components/setup/ScanningDialog.h"
#include "vardun/com/dialogs/MessageBox.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/borders/SolidBorder.h"
#include "vardun/tavik/components/borders/TitledBorder.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/controls/CheckBox.h"
#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/GridLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/scrolling/ScrollPane.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/WindowFlags.h"
#include "vardun/tavik/svg/style/Style.h"

namespace kel::gui::components {

namespace vtc = vardun::tavik::components;
using vardun::tavik::Dimension;

namespace {

/// The one scanning dialog open in the process; emptied by its close.
std::shared_ptr<ScanningDialog> s_currentScanningDialog;

void showBox(const std::string& caption, const std::string& text, int kind)
{
    try {
        vardun::com::showMessageBox(caption, text, kind);
    } catch (...) {
    }
}

}  // namespace

// ---- the size buttons -----------------------------------------------------------------------

std::shared_ptr<SetupWindow::ResizeBtnHandler> SetupWindow::ResizeBtnHandler::create(SetupWindow* window)
{
    auto handler = std::make_shared<ResizeBtnHandler>();
    handler->self = handler;
    handler->window = window;
    handler->repeatTimer = vtc::ToolkitTimerType::create(kRepeatMs);
    handler->repeatTimer->setInitialDelay(kFirstRepeatMs);
    handler->repeatTimer->setRepetitions(-1);
    ResizeBtnHandler* raw = handler.get();
    handler->repeatTimer->addTrackedEventListener([raw](void*, const vtc::TimerEvent&) { raw->onTimer(); },
                                                  std::weak_ptr<ResizeBtnHandler>(handler));
    return handler;
}

SetupWindow::ResizeBtnHandler::~ResizeBtnHandler()
{
    if (repeatTimer)
        repeatTimer->stop();
}

void SetupWindow::ResizeBtnHandler::addButton(const ButtonPtr& button, ResizeDirection pressedDirection)
{
    ResizeBtnHandler* raw = this;
    button->vtc::AComponent::MouseSender::addTrackedEventListener(
        [raw, pressedDirection](void*, const vtc::events::MouseEvent& event) {
            raw->direction = pressedDirection;
            if (event.getType() == vtc::events::TAVIK_MOUSE_PRESSED) {
                raw->resize(pressedDirection, kStep);
                raw->repeatTimer->start();
            } else if (event.getType() == vtc::events::TAVIK_MOUSE_RELEASED) {
                raw->repeatTimer->stop();
            }
        },
        self);
}

void SetupWindow::ResizeBtnHandler::onTimer()
{
    resize(direction, kStep);
}

void SetupWindow::ResizeBtnHandler::resize(ResizeDirection resizeDirection, int step)
{
    if (!window || !window->getController())
        return;
    const auto& controller = window->getController();
    auto size = controller->getEditorSize();
    if (SetupCtrl::isNoSize(size))
        return;
    switch (resizeDirection) {
    case WidthPlus:
        size.first += step;
        break;
    case WidthMinus:
        size.first -= step;
        break;
    case HeightPlus:
        size.second += step;
        break;
    case HeightMinus:
        size.second -= step;
        break;
    }
    controller->setEditorSize(size);
}

// ---- the window -----------------------------------------------------------------------------

SetupWindow::SetupWindow(const vtc::Window::Ptr& parent) : vtc::FramedWindow(parent) {}

SetupWindow::~SetupWindow() = default;

SetupWindow::Ptr SetupWindow::create(const vtc::Window::Ptr& parent)
{
    return finishCreate(Ptr(new SetupWindow(parent)));
}

std::shared_ptr<ScanningDialog> SetupWindow::getCurrentScanningDialog()
{
    return s_currentScanningDialog;
}

void SetupWindow::postConstructor()
{
    vtc::FramedWindow::postConstructor();
    vtc::ui::UIManager::instance().installLookAndFeel(getRootPane(), ui::KelLookAndFeel::create());

    using vardun::tavik::svg::Style;
    Style style;
    Style filed;
    if (vtc::ui::UIManager::instance().getProperty("SetupWindow.style", filed))
        style = filed;
    const auto content = getContentPane();
    content->setBackground(style.getFillPattern());
    content->setForeground(style.getStrokePattern());
    content->setFont(style.getFont());

    content->add(createPages(), vtc::BorderLayout::CENTER);
    content->add(createButtonBar(), vtc::BorderLayout::SOUTH);
    setWindowSize(Dimension(kWidth, kHeight));
    getWindowImpl()->setFlag(vtc::WindowFlags::WND_RESIZEABLE, false);
}

SetupWindow::ButtonPtr SetupWindow::createButton(void (SetupWindow::*listener)(), const std::string& text)
{
    auto button = vtc::Button::create(text);
    button->vtc::DefaultButtonModell::ActionSender::addTrackedEventListener(
        [this, listener](void*, const vtc::events::ActionEvent&) { (this->*listener)(); },
        std::weak_ptr<vtc::AComponent>(AComponent::getPtr()));
    m_buttons.push_back(button);
    return button;
}

std::shared_ptr<vtc::AComponent> SetupWindow::createPages()
{
    // The folder list takes what the buttons beside it and the settings row below it leave.
    auto pages = vtc::Panel::create();
    pages->setOpaque(false);
    pages->setLayout(vtc::BorderLayout::create());
    pages->add(createFolderListPanel(), vtc::BorderLayout::CENTER);
    pages->add(createFolderButtons(), vtc::BorderLayout::EAST);
    pages->add(createSettingsRow(), vtc::BorderLayout::SOUTH);
    return pages;
}

std::shared_ptr<vtc::AComponent> SetupWindow::createFolderListPanel()
{
    m_folderView = createFolderView();
    auto panel = vtc::Panel::create();
    panel->setOpaque(false);
    panel->setLayout(vtc::BorderLayout::create());
    panel->setBorder(vtc::SolidBorder::create());
    panel->add(m_folderView, vtc::BorderLayout::CENTER);
    return panel;
}

void SetupWindow::createFolderList()
{
    m_folderList = TextList::create();
}

std::shared_ptr<vtc::AComponent> SetupWindow::createFolderView()
{
    createFolderList();
    m_folderScrollPane = vtc::ScrollPane::create(m_folderList);
    m_folderScrollPane->setPreferredSize(Dimension(450, 300));
    return m_folderScrollPane;
}

std::shared_ptr<vtc::AComponent> SetupWindow::createFolderButtons()
{
    m_folderButtonPanel = vtc::Panel::create();
    m_folderButtonPanel->setBackground(getContentPane()->getBackground());
    m_folderButtonPanel->setLayout(vtc::GridLayout::create(5, 0, 0, 5));
    m_folderButtonPanel->add(createButton(&SetupWindow::onAddDirectory, "add directory"));
    m_folderButtonPanel->add(createButton(&SetupWindow::onChangeDirectory, "change directory"));
    m_folderButtonPanel->add(createButton(&SetupWindow::onRemoveDirectory, "remove directory"));
    m_rescanButton = createButton(&SetupWindow::onRescan, "rescan");
    m_folderButtonPanel->add(m_rescanButton);
    m_fastScanBox = vtc::CheckBox::create("Fastscan");
    m_fastScanBox->setOpaque(false);
    m_fastScanBox->vtc::DefaultButtonModell::ActionSender::addTrackedEventListener(
        [this](void*, const vtc::events::ActionEvent&) { onFastScan(); },
        std::weak_ptr<vtc::AComponent>(AComponent::getPtr()));
    m_folderButtonPanel->add(m_fastScanBox);
    return m_folderButtonPanel;
}

std::shared_ptr<vtc::AComponent> SetupWindow::createSettingsRow()
{
    auto row = vtc::Panel::create();
    row->setBackground(getContentPane()->getBackground());
    row->add(createSizePage());
    row->add(createStylePage());
    return row;
}

std::shared_ptr<vtc::AComponent> SetupWindow::createSizePage()
{
    auto page = vtc::Panel::create();
    page->setOpaque(false);
    page->setName("Window Size");
    page->setBorder(vtc::TitledBorder::create());

    m_resizeHandler = ResizeBtnHandler::create(this);
    auto buttons = vtc::Panel::create();
    buttons->setLayout(vtc::GridLayout::create(0, 2, 2, 5));
    buttons->setBackground(getContentPane()->getBackground());
    const std::pair<const char*, ResizeDirection> sizeButtons[] = {
        {"-", WidthMinus}, {"+", WidthPlus}, {"-", HeightMinus}, {"+", HeightPlus}};
    for (const auto& [text, direction] : sizeButtons) {
        auto button = vtc::Button::create(text);
        button->putClientProperty<vardun::tavik::Coordinate>("Button.cornerRadius", 0.0);
        m_resizeHandler->addButton(button, direction);
        m_buttons.push_back(button);
        buttons->add(button);
    }

    auto labels = vtc::Panel::create();
    labels->setOpaque(false);
    labels->setLayout(vtc::GridLayout::create(2, 0, 0, 0));
    for (const char* text : {"Window Width", "Window Height"}) {
        auto label = vtc::Label::create(text);
        label->setOpaque(false);
        labels->add(label);
    }

    auto row = vtc::Panel::create();
    row->setOpaque(false);
    row->add(buttons);
    row->add(labels);
    page->add(row);
    return page;
}

std::shared_ptr<vtc::AComponent> SetupWindow::createStylePage()
{
    auto page = vtc::Panel::create();
    page->setName("Look&Feel");
    page->setBorder(vtc::TitledBorder::create());

    m_styleList = TextList::create();
    TextList* styles = m_styleList.get();
    m_styleList->addListSelectionListener(
        [this, styles](void*, const vtc::events::ListSelectionEvent& event) {
            if (!event.isAdjusting && styles)
                onStyleSelected();
        });
    m_styleScrollPane = vtc::ScrollPane::create(m_styleList);
    m_styleScrollPane->setPreferredSize(Dimension(183, 83));
    page->add(m_styleScrollPane);

    const auto& settings = com::Settings::instance();
    const std::string folder = settings.getStylesFolder();
    const std::string current = settings.getStyle();
    std::list<std::string> paths;
    try {
        settings.getStyleNames(paths);
    } catch (...) {
        paths.clear();  // no styles folder: an empty list
    }
    int remembered = -1;
    for (const auto& path : paths) {
        const auto at = path.find(folder);
        if (at == std::string::npos || path.size() <= at + folder.size() + 1)
            continue;
        const std::string name = path.substr(at + folder.size() + 1);
        if (name == current)
            remembered = m_styleList->TextList::Model::getSize();
        m_styleList->TextList::Model::add(name);
    }
    if (remembered < 0 && m_styleList->TextList::Model::getSize() > 0)
        remembered = 0;

    m_previewPanel = vtc::Panel::create();
    m_previewPanel->setOpaque(false);
    m_previewPanel->add(vtc::SvgComponent::create());
    page->add(m_previewPanel);

    if (remembered >= 0)
        m_styleList->setSelectedIndex(remembered);
    return page;
}

std::shared_ptr<vtc::AComponent> SetupWindow::createButtonBar()
{
    m_buttonBar = vtc::Panel::create();
    m_buttonBar->setBackground(getContentPane()->getBackground());
    m_buttonBar->add(createButton(&SetupWindow::onOk, "OK"));
    m_buttonBar->add(createButton(&SetupWindow::onCancel, "Cancel"));
    return m_buttonBar;
}

// ---- settings -------------------------------------------------------------------------------

void SetupWindow::setController(const SetupCtrl::Ptr& controller)
{
    m_controller = controller;
    if (!m_controller)
        return;
    setTitle("Corvane-" + m_controller->getString("version") + " Setup");
    loadSettings();
}

void SetupWindow::loadSettings()
{
    if (!m_controller)
        return;
    std::list<std::string> folders;
    m_controller->getPluginFolders(folders);
    for (const auto& folder : folders)
        m_folderList->TextList::Model::add(folder);
    m_fastScanBox->setSelected(m_controller->getBool("fastScan"));
    revalidate();
    redraw();
}

void SetupWindow::applySettings()
{
    if (!m_controller)
        return;
    m_controller->setBool("fastScan", m_fastScanBox->isSelected());
    const auto size = m_controller->getEditorSize();
    if (!SetupCtrl::isNoSize(size)) {
        m_controller->setInt("editorWidth", static_cast<int>(size.first));
        m_controller->setInt("editorHeight", static_cast<int>(size.second));
    }
    if (m_styleList) {
        const std::string* selected = m_styleList->getSelectedValue();
        if (selected && !selected->empty() && *selected != com::Settings::instance().getStyle()) {
            showBox("Look And Feel changed!", "you need to reopen the editor.", 0);
            m_controller->setStyle(*selected);
        }
    }
    m_controller->saveSettings();
}

bool SetupWindow::applySettingsReported()
{
    try {
        applySettings();
        return true;
    } catch (const std::exception& error) {
        showBox("Error", std::string("saving setting failed: ") + error.what(), 2);
    } catch (...) {
        showBox("Error", "saving setting failed: unknown reason.", 2);
    }
    return false;
}

void SetupWindow::restoreEditorSize()
{
    if (!m_controller)
        return;
    m_controller->setEditorSize({static_cast<double>(m_controller->getInt("editorWidth")),
                                 static_cast<double>(m_controller->getInt("editorHeight"))});
}

// ---- listeners ------------------------------------------------------------------------------

void SetupWindow::onOk()
{
    if (!applySettingsReported() || !m_controller)
        return;
    const auto keep = AComponent::getPtr();
    m_closing = true;
    close();
    if (!m_controller->isCollectionInSync())
        openScanningDialog();
}

void SetupWindow::onCancel()
{
    restoreEditorSize();
    close();
}

std::string SetupWindow::selectedFolder() const
{
    const std::string* selected = m_folderList->getSelectedValue();
    return selected ? *selected : std::string();
}

void SetupWindow::onAddDirectory()
{
    if (!m_controller)
        return;
    setEnabled(false);
    const std::string folder = m_controller->selectDirectory("", getPtr());
    setEnabled(true);
    if (!folder.empty() && m_controller->addPluginFolder(folder)) {
        m_folderList->TextList::Model::add(folder);
        m_folderList->redraw();
    }
}

void SetupWindow::onChangeDirectory()
{
    if (!m_controller || m_folderList->getSelectedIndex() < 0)
        return;
    const int row = m_folderList->getSelectedIndex();
    const std::string old = selectedFolder();
    setEnabled(false);
    const std::string folder = m_controller->selectDirectory(old, getPtr());
    setEnabled(true);
    if (folder.empty() || !m_controller->removePluginFolder(old))
        return;
    if (m_controller->addPluginFolder(folder)) {
        m_folderList->TextList::Model::set(row, folder);
        m_folderList->redraw();
    } else {
        m_controller->addPluginFolder(old);
    }
}

void SetupWindow::onRemoveDirectory()
{
    if (!m_controller || m_folderList->getSelectedIndex() < 0)
        return;
    const int row = m_folderList->getSelectedIndex();
    if (m_controller->removePluginFolder(selectedFolder())) {
        m_folderList->TextList::Model::remove(row);
        m_folderList->clearSelection();
        m_folderList->revalidate();
        m_folderList->redraw();
    }
}

void SetupWindow::onRescan()
{
    if (!applySettingsReported() || !m_controller)
        return;
    openScanningDialog();
}

void SetupWindow::openScanningDialog()
{
    auto dialog = s_currentScanningDialog;
    if (!dialog) {
        // After "OK" this window is on its way out: the dialog then belongs to the editor, or it
        // would close with this window.
        dialog = ScanningDialog::create(m_closing ? getParentWindow() : getPtr());
        s_currentScanningDialog = dialog;
        dialog->validate();
        dialog->pack();
        dialog->centerTo({});
        const std::weak_ptr<ScanningDialog> opened = dialog;
        dialog->addOnCloseListener([opened](void*, const vtc::OnCloseEvent&) {
            if (s_currentScanningDialog && s_currentScanningDialog == opened.lock())
                s_currentScanningDialog.reset();
        });
        dialog->open();
        dialog->setController(m_controller);
    }
    m_rescanButton->setEnabled(false);
    const std::weak_ptr<vtc::Button> rescan = m_rescanButton;
    dialog->addTrackedOnCloseListener(
        [rescan](void*, const vtc::OnCloseEvent&) {
            if (const auto button = rescan.lock())
                button->setEnabled(true);
        },
        std::weak_ptr<void>(AComponent::getPtr()));
}

void SetupWindow::onStyleSelected()
{
    if (!m_styleList)
        return;
    if (const std::string* name = m_styleList->getSelectedValue())
        showPreview(com::Settings::instance().getStylesFolder() + "/" + *name);
}

void SetupWindow::showPreview(const std::string& styleFolder)
{
    if (!m_previewPanel || m_previewPanel->getComponentCount() == 0)
        return;
    const auto svg = std::dynamic_pointer_cast<vtc::SvgComponent>(m_previewPanel->getComponent(0));
    if (!svg)
        return;
    try {
        const std::string folder = styleFolder.empty() ? com::Settings::instance().getStylePath() : styleFolder;
        svg->setSvgPath(folder + "/preview.svg");
        svg->setStretchToFit(true);
        svg->setPreferredSize(Dimension(100, 80));
        svg->revalidate();
        svg->redraw();
    } catch (...) {
        // A missing or broken preview: the panel keeps what it showed.
    }
}

}  // namespace kel::gui::components
