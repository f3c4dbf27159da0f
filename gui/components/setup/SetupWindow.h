#pragma once
// The plug-in's settings window: the plug-in folders with the buttons that add, change and remove a
// folder and start a rescan, the fast-scan switch, buttons that grow and shrink the open editor, and
// the installed styles with a preview of the selected one. "OK" applies and saves the settings and
// starts a scan when the folders no longer match the plug-in database; "Cancel" undoes the size
// changes. Every change goes through the setup controller; a scan is shown by the scanning dialog.
// Fixed size (623 x 462), made by create, given its controller, then centred and opened by the
// circuit controller. Window thread only.
#include <memory>
#include <string>
#include <vector>

#include "gui/components/setup/SetupCtrl.h"
#include "vardun/tavik/components/lists/List.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/ToolkitTimer.h"

namespace vardun::tavik::components {
class Button;
class CheckBox;
class Panel;
class ScrollPane;
}  // namespace vardun::tavik::components

namespace kel::gui::components {

class ScanningDialog;

class SetupWindow : public vardun::tavik::components::FramedWindow {
public:
    using Ptr = std::shared_ptr<SetupWindow>;
    using TextList = vardun::tavik::components::List<std::string>;
    using ButtonPtr = std::shared_ptr<vardun::tavik::components::Button>;

    static constexpr int kWidth = 623;
    static constexpr int kHeight = 462;

    enum ResizeDirection { WidthPlus = 0, WidthMinus = 1, HeightPlus = 2, HeightMinus = 3 };

    /// Grows or shrinks the editor while one of the size buttons is held: 5 pixels at the press,
    /// then after one second 5 more every 100 ms until the release.
    struct ResizeBtnHandler {
        static constexpr int kStep = 5;
        static constexpr int kRepeatMs = 100;
        static constexpr int kFirstRepeatMs = 1000;

        static std::shared_ptr<ResizeBtnHandler> create(SetupWindow* window);
        ~ResizeBtnHandler();
        void addButton(const ButtonPtr& button, ResizeDirection direction);
        void onTimer();
        void resize(ResizeDirection direction, int step);

        ResizeDirection direction = WidthPlus;
        SetupWindow* window = nullptr;  // the window owns the handler
        std::shared_ptr<vardun::tavik::components::ToolkitTimerType> repeatTimer;
        std::weak_ptr<ResizeBtnHandler> self;
    };

    static Ptr create(const vardun::tavik::components::Window::Ptr& parent);
    ~SetupWindow() override;

    /// Stores the controller, titles the window and shows the stored settings.
    void setController(const SetupCtrl::Ptr& controller);
    const SetupCtrl::Ptr& getController() const { return m_controller; }
    /// Writes fast scan, editor size and style into the settings and saves them; errors pass.
    void applySettings();
    void restoreEditorSize();
    void openScanningDialog();
    /// The scanning dialog open in the process, if any.
    static std::shared_ptr<ScanningDialog> getCurrentScanningDialog();

    void onOk();
    void onCancel();
    void onAddDirectory();
    void onChangeDirectory();
    void onRemoveDirectory();
    void onRescan();
    void onFastScan() {}
    void onStyleSelected();
    /// Shows "preview.svg" of `styleFolder` (the current style's folder when empty) at 100 x 80.
    void showPreview(const std::string& styleFolder);

    // ---- parts, for the circuit tool and the tests -----------------------------------------
    const std::shared_ptr<TextList>& getFolderList() const { return m_folderList; }
    const std::shared_ptr<TextList>& getStyleList() const { return m_styleList; }
    const std::shared_ptr<vardun::tavik::components::CheckBox>& getFastScanBox() const { return m_fastScanBox; }
    const ButtonPtr& getRescanButton() const { return m_rescanButton; }
    const std::shared_ptr<vardun::tavik::components::Panel>& getPreviewPanel() const { return m_previewPanel; }
    /// Every button of the window in page order: the four folder buttons, the four size buttons
    /// ("-", "+", "-", "+"), "OK", "Cancel".
    const std::vector<ButtonPtr>& getButtons() const { return m_buttons; }
    const std::shared_ptr<ResizeBtnHandler>& getResizeHandler() const { return m_resizeHandler; }

    void postConstructor() override;

protected:
    explicit SetupWindow(const vardun::tavik::components::Window::Ptr& parent);

    virtual std::shared_ptr<vardun::tavik::components::AComponent> createPages();
    virtual std::shared_ptr<vardun::tavik::components::AComponent> createFolderListPanel();
    virtual std::shared_ptr<vardun::tavik::components::AComponent> createFolderButtons();
    virtual std::shared_ptr<vardun::tavik::components::AComponent> createButtonBar();
    virtual void createFolderList();
    virtual std::shared_ptr<vardun::tavik::components::AComponent> createFolderView();

private:
    std::shared_ptr<vardun::tavik::components::AComponent> createSettingsRow();
    std::shared_ptr<vardun::tavik::components::AComponent> createSizePage();
    std::shared_ptr<vardun::tavik::components::AComponent> createStylePage();
    ButtonPtr createButton(void (SetupWindow::*listener)(), const std::string& text);
    void loadSettings();
    /// "Error" / "saving setting failed: ..." on failure; true when the settings were saved.
    bool applySettingsReported();
    std::string selectedFolder() const;

    std::shared_ptr<ResizeBtnHandler> m_resizeHandler;
    SetupCtrl::Ptr m_controller;
    std::shared_ptr<vardun::tavik::components::AComponent> m_folderView;
    std::shared_ptr<vardun::tavik::components::Panel> m_folderButtonPanel;
    std::shared_ptr<vardun::tavik::components::Panel> m_buttonBar;
    std::shared_ptr<vardun::tavik::components::Panel> m_previewPanel;
    ButtonPtr m_rescanButton;
    std::shared_ptr<TextList> m_folderList;
    std::shared_ptr<TextList> m_styleList;
    std::shared_ptr<vardun::tavik::components::ScrollPane> m_folderScrollPane;
    std::shared_ptr<vardun::tavik::components::ScrollPane> m_styleScrollPane;
    std::shared_ptr<vardun::tavik::components::CheckBox> m_fastScanBox;
    std::vector<ButtonPtr> m_buttons;
    bool m_closing = false;
};

}  // namespace kel::gui::components
