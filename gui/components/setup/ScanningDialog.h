#pragma once
// Shows a folder scan while it runs and its report when it ends: one row per plug-in file, first its
// path, then the path with "->" and the file's result, and at the end the counts of the collection.
// Given the setup controller it starts the scan itself. The scan's callbacks feed a ScanSink; the
// dialog's 100 ms timer, made on the window thread, moves what arrived into the list (rows, report
// and failure), so the scan thread never reaches the dialog or any other toolkit object.
//
// "Cancel" asks the scan to stop and closes the dialog once the scan thread has ended, without
// blocking the window thread (the scan may be waiting there for the crash question). A dialog closed
// with its parent asks the scan to stop. Window thread only.
#include <memory>
#include <string>
#include <unordered_map>

#include "gui/components/setup/ScanSink.h"
#include "gui/components/setup/SetupCtrl.h"
#include "vardun/tavik/components/lists/List.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/ToolkitTimer.h"

namespace vardun::tavik::components {
class Button;
class ScrollPane;
}  // namespace vardun::tavik::components

namespace kel::gui::components {

class ScanningDialog : public vardun::tavik::components::FramedWindow {
public:
    using Ptr = std::shared_ptr<ScanningDialog>;
    using TextList = vardun::tavik::components::List<std::string>;

    static constexpr int kRefreshMs = 100;
    static constexpr const char* kTitle = "Scan results:";
    static constexpr const char* kRule = "=====================================================";

    static Ptr create(const vardun::tavik::components::Window::Ptr& parent);
    ~ScanningDialog() override;

    /// Stores the controller and, with one, starts the scan ("OK" disabled until the report).
    void setController(const SetupCtrl::Ptr& controller);

    /// Moves what the scan reported since the last tick into the list; shows the report or the
    /// failure when it came. The refresh timer calls it.
    void flushPending();
    void showReport(int succeeded, int failed, int skipped);
    void showFailure(const std::string& message);

    void onOk();
    void onCancel();

    const std::shared_ptr<TextList>& getList() const { return m_list; }
    const std::shared_ptr<vardun::tavik::components::Button>& getOkButton() const { return m_okButton; }
    const std::shared_ptr<vardun::tavik::components::Button>& getCancelButton() const { return m_cancelButton; }
    const ScanSink::Ptr& getSink() const { return m_sink; }
    bool hasFailed() const { return m_failed; }
    bool isCancelling() const { return m_cancelling; }

    void postConstructor() override;

protected:
    explicit ScanningDialog(const vardun::tavik::components::Window::Ptr& parent);

private:
    void onTick();
    void appendRow(const std::string& text);
    void showLastRow();

    ScanSink::Ptr m_sink;
    std::unordered_map<std::string, int> m_rowOfPath;
    std::shared_ptr<vardun::tavik::components::Button> m_okButton;
    std::shared_ptr<vardun::tavik::components::Button> m_cancelButton;
    std::shared_ptr<TextList> m_list;
    std::shared_ptr<vardun::tavik::components::ScrollPane> m_scrollPane;
    SetupCtrl::Ptr m_controller;
    std::shared_ptr<vardun::tavik::components::ToolkitTimerType> m_refreshTimer;
    bool m_failed = false;
    bool m_ended = false;       // the report or the failure is shown
    bool m_cancelling = false;  // "Cancel" waits for the scan thread
};

}  // namespace kel::gui::components
