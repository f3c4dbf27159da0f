#include "gui/components/setup/ScanningDialog.h"

#include "gui/components/KelLookAndFeel.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/scrolling/ScrollPane.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/WindowFlags.h"

namespace kel::gui::components {

namespace vtc = vardun::tavik::components;

ScanningDialog::ScanningDialog(const vtc::Window::Ptr& parent) : vtc::FramedWindow(parent) {}

ScanningDialog::~ScanningDialog()
{
    if (m_refreshTimer)
        m_refreshTimer->stop();
}

ScanningDialog::Ptr ScanningDialog::create(const vtc::Window::Ptr& parent)
{
    return finishCreate(Ptr(new ScanningDialog(parent)));
}

void ScanningDialog::postConstructor()
{
    vtc::FramedWindow::postConstructor();
    vtc::ui::UIManager::instance().installLookAndFeel(getRootPane(), ui::KelLookAndFeel::create());

    const auto content = getContentPane();
    m_list = TextList::create();
    m_scrollPane = vtc::ScrollPane::create(m_list);
    m_scrollPane->setPreferredSize(vardun::tavik::Dimension(730, 300));
    content->add(m_scrollPane, vtc::BorderLayout::CENTER);

    auto panel = vtc::Panel::create();
    m_okButton = vtc::Button::create("OK");
    m_cancelButton = vtc::Button::create("Cancel");
    const std::weak_ptr<vtc::AComponent> self = AComponent::getPtr();
    m_okButton->vtc::DefaultButtonModell::ActionSender::addTrackedEventListener(
        [this](void*, const vtc::events::ActionEvent&) { onOk(); }, self);
    m_cancelButton->vtc::DefaultButtonModell::ActionSender::addTrackedEventListener(
        [this](void*, const vtc::events::ActionEvent&) { onCancel(); }, self);
    panel->add(m_okButton, -1);
    panel->add(m_cancelButton, -1);
    content->add(panel, vtc::BorderLayout::SOUTH);

    setTitle(kTitle);
    // No close box: the dialog ends through its buttons (or with its parent).
    getWindowImpl()->setFlag(vtc::WindowFlags::WND_NO_SYSTEM_MENU, true);
    getWindowImpl()->setFlag(vtc::WindowFlags::WND_ALWAYS_ON_TOP, true);

    m_sink = std::make_shared<ScanSink>(std::weak_ptr<void>(AComponent::getPtr()));
    // Closed other than by its buttons (its parent went): the scan need not go on for nobody. As
    // with "Cancel", a refusal may still wait in the sink: then the running scan is another's.
    addTrackedOnCloseListener(
        [this](void*, const vtc::OnCloseEvent&) {
            if (m_refreshTimer)
                m_refreshTimer->stop();
            if (!m_controller || m_ended || m_failed)
                return;
            flushPending();
            if (!m_ended && !m_failed)
                m_controller->stopScan();
        },
        std::weak_ptr<void>(AComponent::getPtr()));
}

void ScanningDialog::setController(const SetupCtrl::Ptr& controller)
{
    m_controller = controller;
    if (!m_controller)
        return;
    m_okButton->setEnabled(false);
    if (!m_refreshTimer) {
        m_refreshTimer = vtc::ToolkitTimerType::create(kRefreshMs);
        m_refreshTimer->setRepetitions(-1);
        m_refreshTimer->addTrackedEventListener([this](void*, const vtc::TimerEvent&) { onTick(); },
                                                std::weak_ptr<vtc::AComponent>(AComponent::getPtr()));
    }
    m_refreshTimer->start();
    m_controller->startScan(ScanSink::fileCallback(m_sink), ScanSink::doneCallback(m_sink),
                            ScanSink::errorCallback(m_sink));
}

void ScanningDialog::onTick()
{
    const auto keep = AComponent::getPtr();  // closing below must not end the object under us
    flushPending();
    if (m_cancelling) {
        if (m_failed || SetupCtrl::isScanFinished()) {
            m_refreshTimer->stop();
            if (m_controller && !m_failed)
                m_controller->joinScan();  // the thread's body has ended: returns at once
            close();
        }
        return;
    }
    if (m_ended && m_refreshTimer)
        m_refreshTimer->stop();
}

void ScanningDialog::flushPending()
{
    auto batch = m_sink->take();
    if (!batch.rows.empty()) {
        for (const auto& row : batch.rows) {
            const auto found = m_rowOfPath.find(row.path);
            const std::string status = SetupCtrl::statusText(row.status);
            if (found != m_rowOfPath.end()) {
                if (!status.empty())
                    m_list->TextList::Model::set(found->second, row.path + "->" + status);
            } else {
                m_rowOfPath.emplace(row.path, m_list->TextList::Model::getSize());
                appendRow(status.empty() ? row.path : row.path + "->" + status);
            }
        }
        showLastRow();
    }
    if (batch.failure)
        showFailure(*batch.failure);
    else if (batch.done)
        showReport((*batch.done)[0], (*batch.done)[1], (*batch.done)[2]);
}

void ScanningDialog::showReport(int succeeded, int failed, int skipped)
{
    m_ended = true;
    m_okButton->setEnabled(true);
    m_cancelButton->setEnabled(false);
    appendRow(kRule);
    appendRow("Scan complete.");
    appendRow("Succeed: " + std::to_string(succeeded) + ".");
    appendRow("Failed: " + std::to_string(failed) + ".");
    appendRow("Skipped: " + std::to_string(skipped) + ".");
    appendRow("Don't forget to rescan when folder content changed!");
    appendRow(kRule);
    showLastRow();
}

void ScanningDialog::showFailure(const std::string& message)
{
    // "OK" stays disabled: "Cancel" is the only way out.
    m_failed = true;
    m_ended = true;
    appendRow("Scan Failed:");
    appendRow(message);
    showLastRow();
}

void ScanningDialog::appendRow(const std::string& text)
{
    m_list->TextList::Model::add(text);
}

void ScanningDialog::showLastRow()
{
    m_scrollPane->revalidate();
    m_scrollPane->validate();
    const int size = m_list->TextList::Model::getSize();
    if (size > 0)
        m_list->ensureIndexIsVisible(size - 1);
    m_list->revalidate();
    m_list->redraw();
}

void ScanningDialog::onOk()
{
    close();
}

void ScanningDialog::onCancel()
{
    if (m_cancelling)
        return;
    // A refusal ("scan already running.") may still wait in the sink: this dialog's scan then never
    // ran, and the running one is not ours to stop.
    flushPending();
    if (!m_controller || m_failed || m_ended) {
        close();
        return;
    }
    // The thread ends soon after the stop request; the timer closes the dialog then. Waiting here
    // would block the window thread, where the scan may be waiting for the crash question.
    m_controller->stopScan();
    m_cancelling = true;
    m_cancelButton->setEnabled(false);
    if (m_refreshTimer && !m_refreshTimer->isRunning())
        m_refreshTimer->start();
}

}  // namespace kel::gui::components
