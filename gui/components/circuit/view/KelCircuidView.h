#pragma once
// The editor's canvas for one circuit. The view shows the style's background document ("bg.svg")
// and, in a viewport inside its "#main" element, the content panel (BgPane): a 10000 by 10000 plane
// that holds the selection and every circuit component in ascending z order (the float client
// property "z_order"). The status bar lies below the document. Listeners (controller, editor,
// scripts) hear of additions, removals, activation and context-menu requests through view events.
// It also carries the editor's status messages, the error box of the circuit's operations and the
// editor-size request.
//
// Ownership: the view owns its document, viewport, content panel (through the viewport), selection
// and status bar; the content panel owns the components added to it. Window thread only: other
// threads queue their requests for it. Changes of the content panel's children take the view's tree
// lock (recursive, 30 s, then DeadLockException); events 0 and 1 are sent while it is held.

#include <functional>
#include <memory>
#include <string>

#include "processing/OwnedWhileReading.h"
#include "vardun/com/events/EventSender.h"
#include "vardun/tavik/components/AContainer.h"
#include "vardun/tavik/components/scrolling/Viewport.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/components/windows/Window.h"

namespace vardun::tavik::components {
class PopupMenu;
}
namespace boost::archive {
class text_oarchive;
class text_iarchive;
}  // namespace boost::archive
namespace boost::serialization {
class access;
}

namespace kel::gui::components {

class BgPane;
class KelComponent;
class KelSelection;
class KelStatusBar;

/// Client property of every child of the content panel: its z order (float).
inline constexpr const char* kZOrderKey = "z_order";
/// The z order taken for a component without one when the view lists its components; the
/// controller also adds a processor's port components here.
inline constexpr float defaultLayer = 1.0f;
/// The selection and the connector line of the node delegates.
inline constexpr float overlayLayer = 1.0f;
/// The band searched for the target of a connection: placed components and nodes, not the selection,
/// the connector lines or anything else at 1.0.
inline constexpr float connectionTargetMinLayer = 3.0f;
inline constexpr float connectionTargetMaxLayer = 4.5f;

/// What a view tells its listeners. Types: 0 added, 1 removed, 2 operator added, 3 saving, 4 loaded,
/// 5 activated, 6 deactivated, 7 context menu requested. The component is empty for 3 to 6.
struct KelCircuidViewEvent {
    enum Type : int {
        kAdded = 0,
        kRemoved = 1,
        kOperatorAdded = 2,
        kSaving = 3,
        kLoaded = 4,
        kActivated = 5,
        kDeactivated = 6,
        kContextMenuRequested = 7,
    };
    int type = 0;
    std::shared_ptr<KelComponent> component;
};

class KelCircuidView : public vardun::tavik::components::AContainer,
                       public vardun::com::events::EventSender<KelCircuidViewEvent> {
    CORVANE_OWNED_FROM_CONSTRUCTION

    using Ptr = std::shared_ptr<KelCircuidView>;
    using AComponentPtr = vardun::tavik::components::AComponent::Ptr;
    using ViewEventSender = vardun::com::events::EventSender<KelCircuidViewEvent>;
    /// Asks for a new editor size in whole pixels (width, height).
    using ResizeCallback = std::function<void(int, int)>;

    /// Edge of the content panel (square).
    static constexpr float kPlaneSize = 10000.0f;
    /// The view position a new view shows: the centre of the plane at the viewport's top left corner.
    static constexpr float kStartPosition = 5000.0f;
    /// z order assumed for a child without one when a component is inserted.
    static constexpr float kMissingZOnInsert = 3.4028235e38f;
    /// z order assumed for a child without one when the children are searched by z order.
    static constexpr float kMissingZOnSearch = 1.17549435e-38f;

    /// A built view (background, viewport, content panel, selection, status bar).
    static Ptr create();
    ~KelCircuidView() override;

    /// The delegate filed for exactly this class; empty when none is.
    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;

    // ---- circuit components -----------------------------------------------------------------

    std::shared_ptr<BgPane> getContentPanel() const { return m_contentPanel; }
    std::shared_ptr<KelSelection> getSelection() const { return m_selection; }
    std::shared_ptr<vardun::tavik::components::Viewport> getViewport() const { return m_viewport; }
    std::shared_ptr<KelStatusBar> getStatusBar() const { return m_statusBar; }
    /// The background document; the fallback document when the style's could not be loaded.
    vardun::tavik::components::SvgComponent::Ptr getBackgroundComponent() const { return m_background; }

    /// Inserts `component` into the content panel after every child whose z order is not above `z`
    /// and stores `z` as its "z_order"; with `shiftByViewPosition` its location is taken as relative
    /// to the visible part. A circuit component fires event 0.
    virtual void addAtZOrder(const AComponentPtr& component, float z = defaultLayer, bool shiftByViewPosition = false);
    /// Removes `component` from the content panel (not from the view itself). A circuit component is
    /// told first (OnRemoving) and fires event 1 after.
    void remove(const AComponentPtr& component) override;
    using AContainer::remove;
    /// Index of the first child of the content panel whose z order is not below `z`; -1 when none.
    int getIndexForZOrder(float z) const;
    /// The first visible child of the content panel that contains `point` (content-panel
    /// coordinates), searched from the lower of the two z orders up to the first child above the
    /// higher one; empty when none does.
    AComponentPtr getComponentAt(const vardun::tavik::Point2D& point, float z1, float z2) const;
    using AContainer::getComponentAt;
    /// During a drag of circuit components: where `dragged` (their bounds, content coordinates) has
    /// moved by `motion` past an edge of the visible area it moves towards, the view pans along,
    /// clamped to the content panel, so that what is dragged stays in sight. Answers the pan made.
    vardun::tavik::Point2D panToFollow(const vardun::tavik::Rectangle& dragged, const vardun::tavik::Point2D& motion);

    // ---- events ---------------------------------------------------------------------------

    /// Sends a view event with this view as the sender.
    void fireViewEvent(int type, const std::shared_ptr<KelComponent>& component);
    /// Fires event 7 with the circuit component that holds `component` (when one does) and returns
    /// `component`'s popup menu.
    std::shared_ptr<vardun::tavik::components::PopupMenu> requestContextMenu(const AComponentPtr& component);
    void notifyActivated();
    void notifyDeactivated();
    boost::signals2::connection addViewListener(ViewEventSender::Listener listener)
    {
        return ViewEventSender::addEventListener(std::move(listener));
    }

    // ---- status and messages ----------------------------------------------------------------

    void showStatusMessage(const std::string& text, const std::string& kind);
    void showHint(const std::string& text) { showStatusMessage(text, "hint"); }
    /// Empties the status bar while it shows the hint `text`; any other message stays.
    void clearHint(const std::string& text);
    /// Empties the status bar, whatever it shows (a menu opening makes every text there stale).
    void clearStatus() { showStatusMessage("", ""); }
    void showMessage(const std::string& text) { showStatusMessage(text, "default"); }
    void showWarning(const std::string& text) { showStatusMessage(text, "warning"); }
    /// The text the status bar shows.
    std::string getStatusMessage() const;
    /// A warning box captioned "Error:" with `text`.
    static void showError(const std::string& text);

    // ---- editor size ------------------------------------------------------------------------

    void setResizeCallback(ResizeCallback callback) { m_resizeCallback = std::move(callback); }
    /// Without a resize callback nothing happens. Otherwise calls it with the size cut to whole
    /// pixels, then sizes the window that holds the view (when there is one) to `size`.
    void setEditorSize(const vardun::tavik::Dimension& size);

    /// Takes the fill of "#background" from the current style's "bg.svg" for the content pane and
    /// redraws; an unreadable document keeps the fill shown. For a style chosen while the view is open.
    void reloadBackgroundFill();

    /// The background document used when the style's "bg.svg" cannot be loaded: a dark blue grid
    /// under a shading, with "#main" and "#background".
    static const std::string& getFallbackBackground();

    // ---- view state ---------------------------------------------------------------------------
    // The view's own record (written through a pointer to the view) holds only its self reference:
    // reading it builds the component tree anew. The circuit components travel through the
    // view-model map's part of the view archive and this view state.

    /// Writes the content panel's circuit components (selection and hover left out) with their z
    /// orders (missing: 1.0), in child order, under the tree lock; "serializing" is true meanwhile.
    void saveViewState(boost::archive::text_oarchive& archive);
    /// Wires a component read back from a view state (the circuit controller's per-kind listeners).
    using ComponentPreparer = std::function<void(const Ptr&, const AComponentPtr&)>;
    /// Reads what saveViewState wrote and adds each component at its z order, then hands it to
    /// `prepare` (when set); a component `prepare` throws for is shown unprepared. Window thread or a
    /// state thread holding the UI lock.
    void loadViewState(boost::archive::text_iarchive& archive, const ComponentPreparer& prepare);

protected:
    friend class vardun::tavik::components::AComponent;
    KelCircuidView();
    /// Builds the component tree: background document (style or fallback), viewport in "#main",
    /// content panel, parallax listener, selection, view position, status bar.
    void postConstructor() override;

private:
    friend class boost::serialization::access;
    /// Save: event 3, then the self reference. Load: the self reference becomes the component's
    /// self pointer, the tree is built (postConstructor), event 4.
    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

    struct Background {
        vardun::tavik::components::SvgComponent::Ptr component;
        vardun::tavik::components::SvgComponent::DummyPtr main;
        vardun::tavik::components::SvgComponent::DummyPtr background;
    };
    /// The document from a file (`fromFile`) or from text; throws "missing svg #main component" when
    /// it has no "#main".
    static Background loadBackground(const std::string& source, bool fromFile);
    /// A child's z order, or `missing` without one.
    static float zOrderOf(const AComponentPtr& child, float missing);

    std::shared_ptr<KelStatusBar> m_statusBar;
    std::shared_ptr<BgPane> m_contentPanel;
    std::shared_ptr<KelSelection> m_selection;
    ResizeCallback m_resizeCallback;
    std::shared_ptr<vardun::tavik::components::Viewport> m_viewport;
    vardun::tavik::components::SvgComponent::Ptr m_background;
    std::weak_ptr<KelCircuidView> m_archivedSelf;
};

/// Gives the editor's native window and its X parent (the host's window given at open) the size
/// `width` x `height`; windows above are left alone. Nothing for an empty window or one without a
/// native window. Window thread.
void resizeHostWindows(const vardun::tavik::components::Window::Ptr& window, int width, int height);

}  // namespace kel::gui::components
