/*
 * Builds the scrollable circuit view, keeps its components sorted by z order and saves and
 * restores them. The style's document holds the viewport in its "#main" element, and the viewport
 * shows the content pane with the circuit components. Insertion keeps the pane's child list in
 * ascending z order, and the band searches rely on that. Adding, removing, saving and loading hold
 * the tree lock, and listeners hear of changes through one event path. On loading, serialize must
 * rebuild this frame first, because loadViewState then fills the pane that postConstructor made.
 */
#include "gui/components/circuit/view/KelCircuidView.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <list>
#include <utility>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/weak_ptr.hpp>

#include "com/Settings.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelStatusBar.h"
#include "vardun/com/dialogs/MessageBox.h"
#include "vardun/com/dialogs/x11/XErrorScope.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"
#include "vardun/tavik/components/windows/x11/X11WindowImpl.h"

// Last: Xlib's macros must not meet the toolkit's names.
#include <X11/Xlib.h>

namespace kel::gui::components {

using vardun::tavik::Dimension;
using vardun::tavik::Point2D;
using vardun::tavik::components::AComponent;
using vardun::tavik::components::BorderLayout;
using vardun::tavik::components::SvgComponent;
using vardun::tavik::components::Viewport;
using vardun::tavik::components::Window;

namespace {

// Tiles of 150 units with a faint frame under a shading that darkens the top and bottom edges, and a
// faint notice in the middle: the circuit stays usable when the style's document is missing.
const char* const kFallbackBackground =
    R"svg(<?xml version="1.0" standalone="no"?>)svg"
    R"svg(<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">)svg"
    R"svg(<svg width="800" height="600" version="1.1" xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)svg"
    R"svg(  <defs>)svg"
    R"svg(    <pattern id="bg" x="0" y="0" width="150" height="150" patternUnits="userSpaceOnUse">)svg"
    R"svg(      <rect width="150" height="150" fill="#002050" stroke="white" stroke-opacity="0.5" stroke-width="0.2"/>)svg"
    R"svg(    </pattern>)svg"
    R"svg(    <linearGradient id="shader" x1="0%" y1="0%" x2="0%" y2="100%">)svg"
    R"svg(      <stop offset="0%" stop-color="#000000" stop-opacity="1.0"/>)svg"
    R"svg(      <stop offset="4%" stop-color="#000000" stop-opacity="0.0"/>)svg"
    R"svg(      <stop offset="97%" stop-color="#000000" stop-opacity="0.0"/>)svg"
    R"svg(      <stop offset="100%" stop-color="#000000" stop-opacity="1.0"/>)svg"
    R"svg(    </linearGradient>)svg"
    R"svg(  </defs>)svg"
    R"svg(  <g>)svg"
    R"svg(    <rect x="0" y="0" width="100%" height="100%" stroke-width="0"/>)svg"
    R"svg(    <rect x="0" y="0" width="100%" height="100%" fill="url(#bg)" stroke="black" id="background" class="tavik"/>)svg"
    R"svg(    <rect x="0%" y="0%" width="100%" height="100%" class="tavik" id="main" fill="none"/>)svg"
    R"svg(    <rect x="0" y="0" width="100%" height="100%" fill="url(#shader)" stroke="black"/>)svg"
    R"svg(    <text x="50%" y="50%" style="font-size:40px;fill:white; fill-opacity:0.3" transform="translate(-245)"> Houston, we've had a problem. </text>)svg"
    R"svg(  </g>)svg"
    R"svg(</svg>)svg";

/// The view's tree lock, the timed way.
std::unique_lock<AComponent::TreeLock> lockTree(const AComponent& component)
{
    // The caller must keep the returned guard in a variable: the lock is released as soon as the
    // guard is destroyed.
    return VARDUN_TIMED_LOCK(component.getTreeLock(), vardun::com::kLockWaitDefault);
}

}  // namespace

// ---- construction and set-up --------------------------------------------------------------------

KelCircuidView::KelCircuidView()
{
    setName("KelCircuidView");
}

KelCircuidView::~KelCircuidView() = default;

KelCircuidView::Ptr KelCircuidView::create()
{
    return createComponent<KelCircuidView>();
}

// Without a look and feel the view gets an empty UI pointer.
AComponent::UIPtr KelCircuidView::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<KelCircuidView>() : UIPtr();
}

const std::string& KelCircuidView::getFallbackBackground()
{
    static const std::string text = kFallbackBackground;
    return text;
}

// `source` is a file path or the document's text, depending on `fromFile`. "#main" is required,
// since the viewport is put into it, and its absence throws. "#background" is optional:
// `background` may come back empty, and both callers test it before use.
KelCircuidView::Background KelCircuidView::loadBackground(const std::string& source, bool fromFile)
{
    Background result;
    result.component = SvgComponent::create();
    if (fromFile)
        result.component->setSvgPath(source);
    else
        result.component->setSvgString(source);
    result.main = result.component->getDummyById("#main");
    if (!result.main)
        throw std::runtime_error("missing svg #main component");
    result.background = result.component->getDummyById("#background");
    return result;
}

// Also runs when a view is loaded from an archive (see serialize), so it builds all the parts anew
// and reads nothing from the record.
void KelCircuidView::postConstructor()
{
    AContainer::postConstructor();
    setLayout(BorderLayout::create());
    m_viewport = Viewport::create();

    Background background;
    // A style document that is missing, broken or without "#main" ends in one of the handlers,
    // which report it and load the built-in document instead. That one has both elements looked up
    // by loadBackground.
    try {
        background = loadBackground(com::Settings::instance().getStylePath() + "/bg.svg", true);
    } catch (const std::exception& error) {
        showError(error.what());
        background = loadBackground(getFallbackBackground(), false);
    } catch (...) {
        showError("loading bg.svg failed: unknown error");
        background = loadBackground(getFallbackBackground(), false);
    }
    m_background = background.component;
    add(m_background);

    // The viewport becomes a child of the document's "#main" element, not of the view itself, so
    // the document is an ancestor of the content pane and paints beneath it.
    background.main->setLayout(BorderLayout::create());
    background.main->add(m_viewport);

    m_contentPanel = BgPane::create();
    m_contentPanel->setSize(kPlaneSize, kPlaneSize);
    m_viewport->setView(m_contentPanel);
    // The pane has no layout, so its children keep the locations they are given, as a free plane
    // needs.
    m_contentPanel->setLayout({});

    // The viewport owns the connection; the pane is held weakly so that neither keeps the other.
    std::weak_ptr<BgPane> pane = m_contentPanel;
    std::weak_ptr<Viewport> viewport = m_viewport;
    m_viewport->addChangeListener([pane, viewport](void*, const auto&) {
        if (auto content = pane.lock())
            content->onViewportMoved(viewport);
    });

    // Stored before the start position is set below, so that the change listener finds the fill
    // when that first scroll reaches it.
    if (background.background) {
        if (auto fill = background.background->getBackground())
            m_contentPanel->putClientProperty<std::shared_ptr<vardun::tavik::IPattern>>(BgPane::kFillProperty, fill);
    }

    // Both must let the document show through: an opaque viewport or pane would cover the
    // background.
    m_viewport->setOpaque(false);
    m_contentPanel->setOpaque(false);

    // The selection is an ordinary child of the pane, placed by its z order and hidden until
    // needed. It is added without the shift by the view position.
    m_selection = KelSelection::create();
    addAtZOrder(m_selection, overlayLayer, false);
    m_selection->setVisible(false);

    m_viewport->setViewPosition(Point2D(kStartPosition, kStartPosition));

    m_statusBar = KelStatusBar::create();
    add(m_statusBar, BorderLayout::SOUTH);
}

// ---- circuit components -------------------------------------------------------------------------

float KelCircuidView::zOrderOf(const AComponentPtr& child, float missing)
{
    // An empty child reference yields `missing`. The callers choose that value: inserting and
    // searching each pass a constant of their own.
    float z = missing;
    if (child)
        child->getClientProperty(kZOrderKey, z);
    return z;
}

// The component goes before the first child with a strictly greater z, hence behind those of equal
// z in the list. With children at 1, 2, 2 and 3, a new one at 2 gets index 3. When no child is
// greater, the index stays -1 and names no child to go before.
void KelCircuidView::addAtZOrder(const AComponentPtr& component, float z, bool shiftByViewPosition)
{
    if (!component)
        return;
    component->setName(component->getName());
    // loadViewState and serialize get here with the lock already held, so the lock must let its
    // owner take it again.
    auto guard = lockTree(*this);
    // Turns a location relative to the view's visible corner into one on the plane: (20, 30) with
    // the view at (4000, 4000) becomes (4020, 4030).
    if (shiftByViewPosition) {
        const Point2D at = component->getLocation();
        const Point2D offset = m_viewport->getViewPosition();
        component->setLocation(Point2D(at.x + offset.x, at.y + offset.y));
    }
    int index = -1;
    const auto& children = m_contentPanel->getComponents();
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (zOrderOf(children[i].get(), kMissingZOnInsert) > z) {
            index = static_cast<int>(i);
            break;
        }
    }
    // The z must be set before the child enters the list, since every later search and insertion
    // reads it from there.
    component->putClientProperty(kZOrderKey, z);
    m_contentPanel->addImpl(component, index, {});
    // Sent after the insertion, so listeners find the component in the pane; they run with the
    // tree lock held. Other component classes are added without an event.
    if (auto circuitComponent = std::dynamic_pointer_cast<KelComponent>(component))
        fireViewEvent(KelCircuidViewEvent::kAdded, circuitComponent);
}

void KelCircuidView::remove(const AComponentPtr& component)
{
    // Two notices frame the removal: the component itself is told while it still lies in the pane,
    // and the view's listeners only once it is out. A child that is no KelComponent goes without
    // either.
    auto guard = lockTree(*this);
    auto circuitComponent = std::dynamic_pointer_cast<KelComponent>(component);
    if (circuitComponent)
        circuitComponent->fireRemoving(std::dynamic_pointer_cast<KelCircuidView>(AComponent::getPtr()));
    m_contentPanel->remove(component);
    if (circuitComponent)
        fireViewEvent(KelCircuidViewEvent::kRemoved, circuitComponent);
}

// Index of the first child whose z is at least `z`, or -1. With children at 1, 2, 2 and 3, a
// search for 2 gives 1 and a search for 4 gives -1.
int KelCircuidView::getIndexForZOrder(float z) const
{
    const auto& children = m_contentPanel->getComponents();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (!(zOrderOf(children[i].get(), kMissingZOnSearch) < z))
            return static_cast<int>(i);
    return -1;
}

// Answers the visible child under `point` (pane coordinates) with the lowest index in the band. As
// the pane draws index 0 last, that is the one on top. Both bounds belong to the band and may come
// in either order: 5 and 2 search the same children as 2 and 5.
KelCircuidView::AComponentPtr KelCircuidView::getComponentAt(const Point2D& point, float z1, float z2) const
{
    const float low = std::min(z1, z2);
    const float high = std::max(z1, z2);
    // A band query never answers a child below its lower bound: with no child at or above it,
    // there is nothing to find.
    const int start = getIndexForZOrder(low);
    if (start < 0)
        return {};
    const auto& children = m_contentPanel->getComponents();
    for (std::size_t i = static_cast<std::size_t>(start); i < children.size(); ++i) {
        const auto child = children[i].get();
        if (!child || !child->isVisible())
            continue;
        // The list ascends, so no later child can be back inside the band and the search ends
        // here.
        if (zOrderOf(child, kMissingZOnSearch) > high)
            return {};
        // `contains` takes the child's own coordinates: the point (110, 70) is (10, 20) for a
        // child at (100, 50).
        if (child->contains(Point2D(point.x - child->getX(), point.y - child->getY())))
            return child;
    }
    return {};
}

// Scrolls just far enough to show the leading edge of `dragged` and returns how far the view was
// moved. With 4000 to 4800 visible, a group reaching from 4700 to 4850 and moving right scrolls
// the view by 50; the same group moving left scrolls nothing.
Point2D KelCircuidView::panToFollow(const vardun::tavik::Rectangle& dragged, const Point2D& motion)
{
    if (!m_viewport || !m_contentPanel)
        return Point2D(0, 0);
    const Point2D position = m_viewport->getViewPosition();
    const vardun::tavik::Dimension extent = m_viewport->getExtentSize();
    // Only towards the motion: a group wider than the view would otherwise be chased back and forth.
    const auto follow = [](double low, double high, double visibleLow, double visibleHigh, double moved) {
        if (moved > 0 && high > visibleHigh)
            return high - visibleHigh;
        if (moved < 0 && low < visibleLow)
            return low - visibleLow;
        return 0.0;
    };
    Point2D wanted = position;
    wanted.x += follow(dragged.getX(), dragged.getX() + dragged.getWidth(), position.x, position.x + extent.width, motion.x);
    wanted.y += follow(dragged.getY(), dragged.getY() + dragged.getHeight(), position.y, position.y + extent.height,
                       motion.y);
    // The lower limit first: a content smaller than the view gives a negative position.
    wanted.x = std::min<double>(std::max<double>(wanted.x, 0.0), m_contentPanel->getWidth() - extent.width);
    // A plane 10000 high in a view 600 high stops at 9400, where its lower edge meets the view's.
    wanted.y = std::min<double>(std::max<double>(wanted.y, 0.0), m_contentPanel->getHeight() - extent.height);
    // Without a change the viewport is left alone, so a drag inside the visible part causes no
    // scroll and no parallax step.
    if (wanted.x == position.x && wanted.y == position.y)
        return Point2D(0, 0);
    m_viewport->setViewPosition(wanted);
    return wanted - position;
}

// ---- events -------------------------------------------------------------------------------------

void KelCircuidView::fireViewEvent(int type, const std::shared_ptr<KelComponent>& component)
{
    // `component` is empty for events that concern the whole view, such as activation or saving,
    // so listeners must check it before use.
    ViewEventSender::fireEvent(static_cast<void*>(this), KelCircuidViewEvent{type, component});
}

// Raises the event for the component itself or, when it is only a part of one, for the nearest
// KelComponent around it. The menu is read after the event, so one that a listener sets on
// `component` is the one returned. It comes from `component`, not from the holder.
std::shared_ptr<vardun::tavik::components::PopupMenu> KelCircuidView::requestContextMenu(const AComponentPtr& component)
{
    if (!component)
        return {};
    std::shared_ptr<KelComponent> holder = std::dynamic_pointer_cast<KelComponent>(component);
    if (!holder)
        holder = component->getFirstContainer<KelComponent>();
    if (holder)
        fireViewEvent(KelCircuidViewEvent::kContextMenuRequested, holder);
    return component->getComponentPopupMenu();
}

void KelCircuidView::notifyActivated()
{
    fireViewEvent(KelCircuidViewEvent::kActivated, {});
}

void KelCircuidView::notifyDeactivated()
{
    fireViewEvent(KelCircuidViewEvent::kDeactivated, {});
}

// ---- status and messages ------------------------------------------------------------------------

void KelCircuidView::showStatusMessage(const std::string& text, const std::string& kind)
{
    // The bar is the last thing postConstructor makes; a message that comes earlier is dropped.
    if (m_statusBar)
        m_statusBar->setStatus(text, kind);
}

void KelCircuidView::clearHint(const std::string& text)
{
    // Clears the bar only while it still shows this very hint: a newer hint or a message of
    // another kind stays.
    if (m_statusBar && m_statusBar->getKind() == "hint" && m_statusBar->getLabel()->getText() == text)
        m_statusBar->setStatus("", "");
}

std::string KelCircuidView::getStatusMessage() const
{
    return m_statusBar ? m_statusBar->getLabel()->getText() : std::string();
}

// postConstructor calls this before the status bar exists, so it must not depend on the bar.
void KelCircuidView::showError(const std::string& text)
{
    int kind = 2;  // warning box
    vardun::com::showMessageBox("Error:", text, kind);
}

// ---- editor size --------------------------------------------------------------------------------

void KelCircuidView::setEditorSize(const Dimension& size)
{
    // Without a callback nothing is resized, not even the window. The callback hears the size
    // first, cut to whole numbers (799.9 becomes 799), while the window gets `size` as it is.
    if (!m_resizeCallback)
        return;
    m_resizeCallback(static_cast<int>(size.width), static_cast<int>(size.height));
    if (auto window = getFirstContainer<Window>())
        window->setWindowSize(size);
}

void KelCircuidView::reloadBackgroundFill()
{
    // Loads the complete style document just to take its "#background" paint; the shared pointer
    // keeps that paint once the document is gone. Nothing shown is touched until both the new fill
    // and the shown element are found, so an early return leaves the view as it was.
    try {
        const auto background = loadBackground(com::Settings::instance().getStylePath() + "/bg.svg", true);
        if (!background.background)
            return;
        auto fill = background.background->getBackground();
        auto shown = m_background ? m_background->getDummyById("#background") : SvgComponent::DummyPtr();
        if (!fill || !shown)
            return;
        // The shown document paints "#background"; the content pane keeps the same paint for its
        // parallax, which it then moves to the view's position.
        shown->setBackground(fill);
        m_contentPanel->putClientProperty<std::shared_ptr<vardun::tavik::IPattern>>(BgPane::kFillProperty, fill);
        // Must follow the new property, from which the parallax step takes the fill; it brings the
        // fresh paint to the current scroll position without waiting for the next scroll.
        m_contentPanel->onViewportMoved(m_viewport);
        redraw();
    } catch (...) {
        // The style's document is missing or broken: the view keeps what it shows.
    }
}

void resizeHostWindows(const Window::Ptr& window, int width, int height)
{
    // X11 rejects a window size of zero, and a negative one would turn into a huge number in the
    // casts to unsigned below.
    if (!window || width <= 0 || height <= 0)
        return;
    auto impl = window->getWindowImpl();
    if (!impl)
        return;
    const auto editor = reinterpret_cast<unsigned long>(impl->getNativeHandle());
    Display* display = vardun::tavik::components::X11WindowImpl::display();
    if (editor == 0 || display == nullptr)
        return;
    // Must come before the first request. X errors arrive later than the call that caused them,
    // for instance when the host has already destroyed its window, and Xlib's default handler ends
    // the process.
    vardun::com::x11::XErrorScope scope(display, "resizing the host's windows");
    // The host gave us its window as our parent: it takes our size too. Anything above it (the
    // host's frames, the desktop) is the host's business.
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    const bool queried = XQueryTree(display, editor, &root, &parent, &children, &count) != 0;
    // XQueryTree allocates the child list, which belongs to the caller. Only the parent is wanted
    // here, but the list still has to be freed.
    if (children != nullptr)
        XFree(children);
    XResizeWindow(display, editor, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // If the query failed there is no parent to resize; if the parent is the root window, the
    // editor stands directly on the desktop.
    if (queried && parent != 0 && parent != root)
        XResizeWindow(display, parent, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Xlib buffers requests; without the flush the new sizes could wait until some later call
    // sends them.
    XFlush(display);
}

// ---------------------------------------------------------------------------------------------
// View state
// ---------------------------------------------------------------------------------------------

namespace {

constexpr const char* kSerializingKey = "serializing";
using ViewStatePairs = std::list<std::pair<std::shared_ptr<KelComponent>, float>>;

/// "serializing" is true for the scope's lifetime, also when the archive throws.
class SerializingFlag {
public:
    // The destructor writes false rather than the earlier value, so two of these scopes on one
    // view must not nest: the inner one would end the outer one's mark.
    explicit SerializingFlag(AComponent& view) : m_view(view) { m_view.putClientProperty(kSerializingKey, true); }
    ~SerializingFlag() { m_view.putClientProperty(kSerializingKey, false); }

private:
    AComponent& m_view;
};

}  // namespace

// Stores only the view's reference to itself; the circuit components travel through saveViewState
// and loadViewState. A view made by the archive has not gone through create(), so the loading
// branch does the remaining set-up.
template <class Archive>
void KelCircuidView::serialize(Archive& archive, const unsigned int)
{
    auto guard = lockTree(*this);
    if constexpr (Archive::is_saving::value) {
        fireViewEvent(KelCircuidViewEvent::kSaving, nullptr);
        m_archivedSelf = std::static_pointer_cast<KelCircuidView>(getPtr());
        archive & m_archivedSelf;
    } else {
        archive & m_archivedSelf;
        const auto self = m_archivedSelf.lock();
        // The archive tracks objects by address, so the reference read back has to lead to the
        // object being loaded. Anything else would give the view another object's self pointer.
        if (self.get() != this)
            throw std::runtime_error("circuit view: the record does not refer to itself");
        // Comes before postConstructor, so that code run from there can already obtain the view's
        // shared pointer.
        setSelfPointer(self);
        postConstructor();
        fireViewEvent(KelCircuidViewEvent::kLoaded, nullptr);
    }
}

// The template's body is visible only here, so other units link to these two instances; a further
// archive type needs its own line.
template void KelCircuidView::serialize(boost::archive::text_oarchive&, const unsigned int);
template void KelCircuidView::serialize(boost::archive::text_iarchive&, const unsigned int);

void KelCircuidView::saveViewState(boost::archive::text_oarchive& archive)
{
    auto guard = lockTree(*this);
    const SerializingFlag serializing(*this);
    ViewStatePairs pairs;
    // Walks the list in its order, which loading relies on for children of equal z. Children that
    // are no KelComponent are left out.
    for (const auto& reference : m_contentPanel->getComponents()) {
        auto component = std::dynamic_pointer_cast<KelComponent>(reference.get());
        if (!component)
            continue;
        float z = defaultLayer;
        component->getClientProperty(kZOrderKey, z);
        // The move empties `component`, so its z has to be read before this.
        pairs.emplace_back(std::move(component), z);
    }
    archive << pairs;
}

void KelCircuidView::loadViewState(boost::archive::text_iarchive& archive, const ComponentPreparer& prepare)
{
    auto guard = lockTree(*this);
    const SerializingFlag serializing(*this);
    ViewStatePairs pairs;
    // The whole list is read before the first component is added, so an archive that throws here
    // leaves the pane's children as they were.
    archive >> pairs;
    const auto self = std::static_pointer_cast<KelCircuidView>(getPtr());
    for (const auto& [component, z] : pairs) {
        // A record another writer left empty loses its own place only.
        if (!component)
            continue;
        // Equal z values go in behind each other, so the saved order returns: A and B, both at 2,
        // come back as A, then B.
        addAtZOrder(component, z);
        // A component whose model did not come back is shown without the controller's handling;
        // the rest of the view still loads.
        try {
            // Called with the component already in the pane; an empty `prepare` is allowed and
            // skips the step.
            if (prepare)
                prepare(self, component);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "circuit view: %s not prepared: %s\n", component->getName().c_str(), error.what());
        }
    }
}

}  // namespace kel::gui::components
