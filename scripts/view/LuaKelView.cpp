/*
 * Gives scripts one object for the circuit view of an editor, with which they add, connect and
 * find components, move the visible part, pack the selection and attach menus and listeners.
 * Operations on the view reach it through getView, which also checks the thread. Components return
 * to Lua as proxies built with the view's model map, and arguments without a typed parameter are
 * read from the top of the Lua stack. Listener names are guarded by m_listenersGuard; view events
 * and menu actions come back later through weak pointers to this object.
 */
#include "scripts/view/LuaKelView.h"

#include <algorithm>
#include <stdexcept>

#include <boost/regex.hpp>

#include "gui/IViewModelMap.h"
#include "gui/KelControl.h"
#include "gui/ViewModelMap.h"
#include "gui/ViewOwnerRegistry.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConnection.h"
#include "gui/components/circuit/KelNode.h"
#include "gui/components/circuit/KelPacket.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "processing/model/IParameter.h"
#include "processing/model/ObjectAddress.h"
#include "scripts/IScriptEditor.h"
#include "scripts/ScriptEntry.h"
#include "scripts/ScriptMenu.h"
#include "scripts/view/LuaKelIO.h"
#include "scripts/view/LuaKelListWindow.h"
#include "scripts/view/LuaKelObject.h"
#include "scripts/view/LuaKelObjectFactory.h"
#include "scripts/view/LuaKelParameter.h"
#include "scripts/view/LuaKelProcessor.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/exceptions/SourceName.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaException.h"
#include "vardun/tavik/components/menus/MenuSelectionManager.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/scrolling/Viewport.h"
#include "vardun/tavik/components/windows/Window.h"

namespace kel::scripts {

namespace {

using gui::components::KelCircuidView;
using gui::components::KelComponent;
using vardun::com::exceptions::IllegalStateException;

// View property with a weak pointer to the menu shown last: showMenu stores it, forgetShownMenu
// reads and empties it.
constexpr const char* kAddMenuKey = "lua.addmenu";
// View property that getContextObject reads as a weak pointer to a component.
constexpr const char* kContextKey = "popupcontext";
constexpr float kNodeLayer = 4.0f;

// The line is a parameter because __LINE__ expands where it is written: the report then names the
// failing check in getView and not this helper.
[[noreturn]] void illegalState(const char* message, int line)
{
    throw IllegalStateException(message, vardun::com::sourceName(__FILE__), std::to_string(line));
}

/// Runs `body`, turning its failures into "view is not available: " + text; the window-thread rule
/// passes as it is.
template <class Body>
auto prefixed(Body&& body) -> decltype(body())
{
    try {
        return body();
    } catch (const WindowThreadRequired&) {
        // This handler stands first so that the general ones below cannot put the prefix in front
        // of the thread error.
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("view is not available: ") + e.what());
    } catch (...) {
        throw std::runtime_error("view is not available");
    }
}

/// The address of `typeName` with the domain "lua", without argument and counts.
std::string bareScriptKind(const std::string& typeName)
{
    processing::ObjectAddress address(typeName);
    address.domain = "lua";
    address.argument.clear();
    address.inputs = -1;
    address.outputs = -1;
    return address.toString();
}

/// Every regular-expression character of `text` escaped but "*", which stands for any run.
std::string patternExpression(const std::string& text)
{
    // For example, "kel.gui.io.*" becomes "kel\.gui\.io\..*?": the dots are literal, and the star
    // matches any run, an empty one included.
    std::string expression;
    for (const char c : text) {
        if (c == '*') {
            // The run is lazy, but regex_match has to cover the whole text, so it still stretches
            // as far as needed.
            expression += ".*?";
        } else if (std::string_view(".[]{}()\\+?|^$").find(c) != std::string_view::npos) {
            expression += '\\';
            expression += c;
        } else {
            expression += c;
        }
    }
    return expression;
}

/// Hides the menu showMenu showed last and forgets it.
void forgetShownMenu(const std::shared_ptr<KelCircuidView>& view)
{
    // The view holds the menu weakly; one that is already gone is simply not hidden.
    std::weak_ptr<vardun::tavik::components::PopupMenu> shown;
    if (view->getClientProperty(kAddMenuKey, shown)) {
        if (auto menu = shown.lock())
            menu->hide();
    }
    // An empty pointer of the same type takes the old one's place, so a second call finds nothing
    // to hide.
    view->putClientProperty(kAddMenuKey, std::weak_ptr<vardun::tavik::components::PopupMenu>());
}

/// An IO's label: its display text, "1" when it shows none.
std::string ioLabel(const gui::components::KelIO& io)
{
    return io.getDisplayText().empty() ? std::string("1") : io.getDisplayText();
}

}  // namespace

namespace {

/// A type pattern compiled once for a whole search.
boost::regex compileTypePattern(const std::string& pattern)
{
    // The prefix is added before escaping, so its dots are literal too. Scripts write patterns
    // relative to it: "*" accepts whatever begins with "kel.gui.".
    return boost::regex(patternExpression("kel.gui." + pattern), boost::regex::perl);
}

// Argument and counts are dropped before the comparison, so a pattern need not allow for them;
// unlike in bareScriptKind, the domain is left as it is. The whole text has to match, not just a
// part.
bool matchesCompiled(const std::string& typeName, const boost::regex& expression)
{
    processing::ObjectAddress address(typeName);
    address.argument.clear();
    address.inputs = -1;
    address.outputs = -1;
    return boost::regex_match(address.toString(), expression);
}

}  // namespace

// Compiles the pattern on each call. A loop over many names should compile first and use
// matchesCompiled, as getByType does.
bool matchesTypePattern(const std::string& typeName, const std::string& pattern)
{
    return matchesCompiled(typeName, compileTypePattern(pattern));
}

// A null editor is accepted here and reported by getView on first use. The object has to be owned
// by a shared_ptr, because listenToView and actionRunner call shared_from_this.
std::shared_ptr<LuaKelView> LuaKelView::create(lua_State* L, IScriptEditor* editor)
{
    std::shared_ptr<LuaKelView> view(new LuaKelView);
    view->m_editor = editor;
    view->createLuaObject(L, "kelView");
    return view;
}

LuaKelView::~LuaKelView() = default;

// ---- finding the view and its objects -------------------------------------------------------

LuaKelView::ViewPtr LuaKelView::getView()
{
    // The view is looked up on each call and not stored, so scripts follow the editor when its
    // main view changes.
    if (!m_editor)
        illegalState("get: editor == NULL", __LINE__);
    auto view = std::dynamic_pointer_cast<KelCircuidView>(m_editor->getMainView());
    if (!view)
        illegalState("get: view == NULL", __LINE__);
    // The thread check needs the view and so comes last; once it has passed, callers may touch the
    // view's components.
    requireWindowThread(*view);
    return view;
}

// Gives the same view as getView, but a missing editor or view reaches the script with "view is
// not available: " in front of the text.
LuaKelView::ViewPtr LuaKelView::getViewOrRaise()
{
    return prefixed([this] { return getView(); });
}

// Callers rely on finding one value on the stack afterwards, the proxy or nil; onViewEvent passes
// it on as a call argument. Nil stands for a missing component or map, an empty type name, a kind
// without a creator or a creation that failed.
void LuaKelView::pushScriptObject(lua_State* L, const MapPtr& map, const ComponentPtr& component)
{
    if (!component || component->getTypeName().empty() || !map) {
        lua_pushnil(L);
        return;
    }
    const std::string kind = LuaKelObject::scriptKind(component->getTypeName());
    auto& factory = LuaKelObjectFactory::instance();
    if (!factory.hasCreator(kind) || !factory.create(kind, L, map->getModel(component), map))
        lua_pushnil(L);
}

// Collects the direct children of the content panel in panel order and passes over those that are
// no KelComponent. The result holds shared pointers of its own, so a loop over it does not depend
// on the panel staying unchanged.
std::vector<LuaKelView::ComponentPtr> LuaKelView::contentComponents(const ViewPtr& view)
{
    std::vector<ComponentPtr> components;
    const auto content = view->getContentPanel();
    if (!content)
        return components;
    for (int i = 0; i < content->getComponentCount(); ++i) {
        if (auto component = std::dynamic_pointer_cast<KelComponent>(content->getComponent(i)))
            components.push_back(std::move(component));
    }
    return components;
}

// Builds the array that the search methods return, in the order of the given components.
void LuaKelView::pushObjectTable(lua_State* L, const ViewPtr& view, const std::vector<ComponentPtr>& components)
{
    const MapPtr map = gui::getViewModelMapForComponent(view);
    lua_createtable(L, static_cast<int>(components.size()), 0);  // ... array
    // An absolute index is needed, since -1 would name the key or value pushed last and no longer
    // the array.
    const int array = lua_absindex(L, -1);
    auto& factory = LuaKelObjectFactory::instance();
    lua_Integer k = 1;
    for (const auto& component : components) {
        if (!component || component->getTypeName().empty())
            continue;
        const std::string kind = LuaKelObject::scriptKind(component->getTypeName());
        if (!factory.hasCreator(kind))
            continue;
        // The index advances only for components whose kind has a creator, so those passed over
        // leave no gap: when the second of three has none, the third is stored at 2.
        lua_pushinteger(L, k++);  // ... array k
        if (!map || !factory.create(kind, L, map->getModel(component), map))
            lua_pushnil(L);
        lua_settable(L, array);  // ... array
    }
}

// ---- adding, removing, connecting ------------------------------------------------------------

Loki::NullType LuaKelView::add(lua_State* L)
{
    // A table is taken for a parameter proxy, a string or number for the type address of a node to
    // create. Values of other types add nothing.
    if (lua_type(L, -1) == LUA_TTABLE)
        addTable(L);  // the table itself is the result
    else if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
        addByTypeAddress(L, lua_tostring(L, -1));
    return {};
}

// Creates a node, places it in the view through the controller and pushes its proxy. The proxy's
// kind comes from the type name of the created node, not from the text the script passed.
void LuaKelView::addByTypeAddress(lua_State* L, const std::string& address)
{
    const ViewPtr view = getView();
    const MapPtr map = gui::getViewModelMapForComponent(view);
    auto node = gui::components::getComponentFactory(view).getProcessorCreator(address)(view);
    if (!node)
        throw std::runtime_error("creation of " + address + " failed.");
    gui::getControlForComponent(view)->addNode(view, node);
    if (!map)
        throw std::runtime_error("set: modelMap == NULL");
    LuaKelProcessor::create(L, map->getModel(node), map, bareScriptKind(node->getTypeName()));
}

// Turns a parameter proxy from getParameters into a visible knob. Since the table itself is the
// result, each field read from it is popped again before the next step.
void LuaKelView::addTable(lua_State* L)
{
    lua_getfield(L, -1, "__keltype");  // ... table type
    if (lua_type(L, -1) != LUA_TSTRING) {
        lua_settop(L, -2);
        throw std::runtime_error("unknown table type");
    }
    // Copied before the pop, as the pointer from Lua is valid only while the value is on the
    // stack.
    const std::string type = lua_tostring(L, -1);
    lua_settop(L, -2);  // ... table
    if (type != LuaKelParameter::kKind)
        throw std::runtime_error("cannot add " + type);
    // The knob goes beside the processor or connection whose getParameters gave it out.
    const ViewPtr view = getView();
    lua_getfield(L, -1, "__related");  // ... table related
    std::shared_ptr<LuaKelObject> related;
    // The field holds a uid and not the owner itself. A missing field and a uid that no longer
    // leads to an object end in the same error below.
    if (lua_type(L, -1) == LUA_TSTRING)
        related = LuaKelObject::findByUid(lua_tostring(L, -1));
    lua_settop(L, -2);  // ... table
    if (!related)
        throw std::runtime_error("no related object found");
    const auto knob = LuaKelObject::fromStack(L, -1);
    const auto parameter = std::dynamic_pointer_cast<processing::IParameter>(knob->getModelObject());
    gui::getControlForComponent(view)->createParameterComponent(view, related->getViewObject(), parameter);
}

// The view is fetched outside the try block, so a missing view or the wrong thread still raises,
// while failures of the removal itself are swallowed.
void LuaKelView::remove(lua_State* L)
{
    const ViewPtr view = getViewOrRaise();
    try {
        const auto object = LuaKelObject::fromStack(L, -1);
        gui::getControlForComponent(view)->removeComponent(view, object->getViewObject());
    } catch (...) {
        // Anything that is no live object is not removed.
    }
}

// Pushes the proxy of the new connection, or nil when one of the two objects is not shown as a
// node. View errors arise before the try block and keep their own text; later ones are reported as
// "connecting failed".
Loki::NullType LuaKelView::connect(lua_State* L)
{
    const ViewPtr view = getViewOrRaise();
    const MapPtr map = gui::getViewModelMapForComponent(view);
    try {
        // The last argument lies on top: for a call with a and b, b is at -1 and a at -2.
        const auto b = LuaKelObject::fromStack(L, -1);
        const auto a = LuaKelObject::fromStack(L, -2);
        const auto nodeB = std::dynamic_pointer_cast<gui::components::KelNode>(b->getViewObject());
        const auto nodeA = std::dynamic_pointer_cast<gui::components::KelNode>(a->getViewObject());
        if (!nodeA || !nodeB) {
            lua_pushnil(L);
            return {};
        }
        const auto connection = gui::getControlForComponent(view)->connect(view, nodeB, nodeA);
        pushScriptObject(L, map, connection);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("connecting failed: ") + e.what());
    } catch (...) {
        throw std::runtime_error("connecting failed: unkown error");
    }
    return {};
}

// Creates a free knob, places it in the view and pushes its proxy. The index is used only for host
// knobs; addKnob passes 0 as a filler.
void LuaKelView::addKnobWith(lua_State* L, bool host, int index)
{
    const ViewPtr view = getViewOrRaise();
    const MapPtr map = gui::getViewModelMapForComponent(view);
    std::shared_ptr<gui::components::KelParameter> knob;
    // A creator that throws and one that returns null are treated alike: both leave the knob empty
    // and lead to the one error below.
    try {
        auto& factory = gui::components::getComponentFactory(view);
        knob = host ? factory.getHostParameterCreator()(view, index) : factory.getParameterCreator()(view);
    } catch (...) {
        knob.reset();
    }
    if (!knob)
        throw std::runtime_error("creation of knob failed.");
    gui::getControlForComponent(view)->placeComponent(view, knob);
    if (!map)
        throw std::runtime_error("set: modelMap == NULL");
    LuaKelParameter::create(L, map->getModel(knob), map, LuaKelParameter::kKind);
}

Loki::NullType LuaKelView::addKnob(lua_State* L)
{
    addKnobWith(L, false, 0);
    return {};
}

Loki::NullType LuaKelView::addHostKnob(lua_State* L, int index)
{
    addKnobWith(L, true, index);
    return {};
}

// ---- the visible part and the editor's size --------------------------------------------------

LuaKelView::Pair LuaKelView::getLocation(lua_State*)
{
    const ViewPtr view = getViewOrRaise();
    const auto viewport = view->getViewport();
    // Without a viewport there is no scroll position: scripts read 0, 0 here, and setLocation has
    // no effect.
    if (!viewport)
        return Pair(0.0f, 0.0f);
    const auto position = viewport->getViewPosition();
    return Pair(static_cast<float>(position.x), static_cast<float>(position.y));
}

void LuaKelView::setLocation(lua_State*, float x, float y)
{
    const ViewPtr view = getViewOrRaise();
    const auto viewport = view->getViewport();
    if (!viewport)
        return;
    // The guard lives to the end of the method, so the tree lock is held while the position
    // changes. Waiting for it is limited by kLockWaitDefault.
    auto guard = VARDUN_TIMED_LOCK(viewport->getTreeLock(), vardun::com::kLockWaitDefault);
    viewport->setViewPosition(vardun::tavik::Point2D(x, y));
}

// Measures the window around the view and not the view itself; outside a window both numbers are
// 0.
LuaKelView::Pair LuaKelView::getSize(lua_State*)
{
    const ViewPtr view = getViewOrRaise();
    const auto window = view->getFirstContainer<vardun::tavik::components::Window>();
    if (!window)
        return Pair(0.0f, 0.0f);
    const auto bounds = window->getWindowBounds();
    return Pair(static_cast<float>(bounds.getWidth()), static_cast<float>(bounds.getHeight()));
}

void LuaKelView::setSize(lua_State*, float width, float height)
{
    getViewOrRaise()->setEditorSize(vardun::tavik::Dimension(width, height));
}

// ---- finding objects ---------------------------------------------------------------------------

void LuaKelView::pushIO(lua_State* L, bool entry)
{
    const ViewPtr view = getViewOrRaise();
    const MapPtr map = gui::getViewModelMapForComponent(view);
    // This default equals the label ioLabel gives an IO without display text, so a call without a
    // name finds an unlabelled entry or exit. A number is accepted as well: 2 looks for the label
    // "2".
    std::string name = "1";
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
        name = lua_tostring(L, -1);
    if (!map) {  // no circuit behind the view: nothing to find
        lua_pushnil(L);
        return;
    }
    ComponentPtr found;
    for (const auto& component : contentComponents(view)) {
        const bool matches =
            entry ? static_cast<bool>(std::dynamic_pointer_cast<gui::components::KelEntry>(component))
                  : static_cast<bool>(std::dynamic_pointer_cast<gui::components::KelExit>(component));
        // The kind is tested first, because the static_cast is valid only for a component that the
        // dynamic cast accepted. Among equal labels the first in panel order wins.
        if (matches && !name.empty() && ioLabel(static_cast<gui::components::KelIO&>(*component)) == name) {
            found = component;
            break;
        }
    }
    if (!found) {
        lua_pushnil(L);
        return;
    }
    LuaKelIO::create(L, map->getModel(found), map, entry ? "kel.lua.io.Entry" : "kel.lua.io.Exit");
}

Loki::NullType LuaKelView::getEntry(lua_State* L)
{
    pushIO(L, true);
    return {};
}

Loki::NullType LuaKelView::getExit(lua_State* L)
{
    pushIO(L, false);
    return {};
}

// When several components share the name, the first in panel order is returned; without a match
// the result is nil.
Loki::NullType LuaKelView::getByName(lua_State* L, const std::string& name)
{
    const ViewPtr view = getView();
    const MapPtr map = gui::getViewModelMapForComponent(view);
    for (const auto& component : contentComponents(view)) {
        if (component->getName() == name) {
            pushScriptObject(L, map, component);
            return {};
        }
    }
    lua_pushnil(L);
    return {};
}

// Components without a type name are left out before matching. When nothing matches, the script
// gets an empty table and not nil, so it can loop over the result without a check.
Loki::NullType LuaKelView::getByType(lua_State* L, const std::string& pattern)
{
    const ViewPtr view = getView();
    const boost::regex expression = compileTypePattern(pattern);
    std::vector<ComponentPtr> matching;
    for (auto& component : contentComponents(view)) {
        if (!component->getTypeName().empty() && matchesCompiled(component->getTypeName(), expression))
            matching.push_back(std::move(component));
    }
    pushObjectTable(L, view, matching);
    return {};
}

Loki::NullType LuaKelView::getObjects(lua_State* L)
{
    const ViewPtr view = getView();
    pushObjectTable(L, view, contentComponents(view));
    return {};
}

// Members are held weakly, so those that have been destroyed no longer lock and are left out.
// Without a selection the result is an empty table.
Loki::NullType LuaKelView::getSelectedObjects(lua_State* L)
{
    const ViewPtr view = getView();
    std::vector<ComponentPtr> selected;
    if (const auto selection = view->getSelection()) {
        for (const auto& member : selection->getMembers()) {
            if (auto component = std::dynamic_pointer_cast<KelComponent>(member.lock()))
                selected.push_back(std::move(component));
        }
    }
    pushObjectTable(L, view, selected);
    return {};
}

// Nil is pushed when the property was not set, and also when the component it points to is gone by
// now.
Loki::NullType LuaKelView::getContextObject(lua_State* L)
{
    const ViewPtr view = getView();
    std::weak_ptr<KelComponent> context;
    ComponentPtr component;
    if (view->getClientProperty(kContextKey, context))
        component = context.lock();
    if (!component)
        lua_pushnil(L);
    else
        pushScriptObject(L, gui::getViewModelMapForComponent(view), component);
    return {};
}

// ---- selection -----------------------------------------------------------------------------

void LuaKelView::addToSelection(lua_State* L)
{
    const auto object = LuaKelObject::fromStack(L, -1);
    const ViewPtr view = getView();
    const auto selection = view->getSelection();
    if (!selection)
        return;
    selection->getMembers().push_back(object->getViewObject());
    // The bounds have to follow the new member, since packSelection centres its packet on them.
    selection->updateBounds();
    selection->setVisible(true);
}

void LuaKelView::clearSelection(lua_State*)
{
    prefixed([this] {
        if (const auto selection = getView()->getSelection())
            selection->clear();
    });
}

void LuaKelView::packSelection(lua_State*, const std::string& name)
{
    prefixed([&] {
        const ViewPtr view = getView();
        const auto selection = view->getSelection();
        if (!selection)
            return;
        // Read before the members are handed to the packet, because this is the area the packet
        // will be centred on.
        const auto area = selection->getBounds();
        auto packet = gui::components::KelPacket::create();
        for (const auto& member : selection->getMembers()) {
            if (auto component = std::dynamic_pointer_cast<KelComponent>(member.lock()))
                packet->add(component);
        }
        packet->pack();
        view->addAtZOrder(packet, kNodeLayer, false);
        // The size is taken after pack, and the centring below depends on it.
        const auto size = packet->getSize();
        // Puts the packet's centre on the centre of the old selection: with an area at x 100 of
        // width 200 and a packet 60 wide, x becomes 100 + 100 - 30 = 170.
        packet->setLocation(area.getX() + area.getWidth() / 2 - size.width / 2,
                            area.getY() + area.getHeight() / 2 - size.height / 2);
        packet->setName(name);
        // Cleared last, since the loop above still reads the members.
        selection->clear();
    });
}

// ---- listeners -------------------------------------------------------------------------------

void LuaKelView::addViewListener(lua_State* L, const std::string& name)
{
    // Subscribing comes first: when there is no view this throws, and the name is not stored.
    listenToView(L);
    std::lock_guard lock(m_listenersGuard);
    // A name is kept once, so adding it twice still gives one call per event.
    if (std::find(m_listenerNames.begin(), m_listenerNames.end(), name) == m_listenerNames.end())
        m_listenerNames.push_back(name);
}

// Drops the name but keeps the subscription to the view; events then find a shorter or empty list.
// Only the guard is taken here, so the call needs neither the view nor the window thread. An
// unknown name changes nothing.
void LuaKelView::removeViewListener(lua_State*, const std::string& name)
{
    std::lock_guard lock(m_listenersGuard);
    m_listenerNames.erase(std::remove(m_listenerNames.begin(), m_listenerNames.end(), name), m_listenerNames.end());
}

// Subscribes once for the view currently shown. When the editor has moved to another view since,
// the next addViewListener call subscribes to that one.
void LuaKelView::listenToView(lua_State* L)
{
    const ViewPtr current = getView();
    const auto listened = m_listenedView.lock();
    if (listened && listened == current)
        return;
    m_listenedView = current;
    // The handler holds this object weakly, so the subscription does not keep it alive. The same
    // pointer is passed as the tracked object.
    const std::weak_ptr<LuaKelView> self = std::static_pointer_cast<LuaKelView>(shared_from_this());
    current->ViewEventSender::addTrackedEventListener(
        [self, L](void*, const gui::components::KelCircuidViewEvent& event) {
            if (auto alive = self.lock())
                alive->onViewEvent(L, event);
        },
        self);
}

// Translates the event into the text that scripts know, then calls the listed global functions
// with that text and the component's proxy or nil. Event types without a text end at the switch.
void LuaKelView::onViewEvent(lua_State* L, const gui::components::KelCircuidViewEvent& event)
{
    const char* name = nullptr;
    switch (event.type) {
        case gui::components::KelCircuidViewEvent::kAdded: name = "object added"; break;
        case gui::components::KelCircuidViewEvent::kSaving: name = "on saving view state"; break;
        case gui::components::KelCircuidViewEvent::kContextMenuRequested: name = "requesting context menu"; break;
        default: return;
    }
    // The names are copied so that the guard is free while Lua runs: a listener may itself add or
    // remove names. One removed by an earlier listener is still called in this round.
    std::vector<std::string> listeners;
    {
        std::lock_guard lock(m_listenersGuard);
        listeners = m_listenerNames;
    }
    if (listeners.empty())
        return;
    enterState(L, __FILE__, __LINE__, [&] {
        MapPtr map;
        // A failed lookup only costs the listeners their object: with a null map, pushScriptObject
        // pushes nil.
        try {
            if (event.component)
                map = gui::getViewModelMapForComponent(getView());
        } catch (...) {
            map.reset();
        }
        for (const std::string& listener : listeners) {
            // The height is restored after each listener, so whatever a failed call left on the
            // stack does not pile up for the next one.
            const int height = lua_gettop(L);
            try {
                // The function is looked up by name at each event, so a script may redefine it
                // after registering.
                lua_getglobal(L, listener.c_str());  // f
                lua_pushstring(L, name);  // f name
                pushScriptObject(L, map, event.component);  // f name object
                vardun::lua::protectedCall(L, 2, 0);
            } catch (...) {
                // A listener that is no function or fails is skipped.
            }
            lua_settop(L, height);
        }
    });
}

// ---- menus and list windows ----------------------------------------------------------------

void LuaKelView::onMenuAction(lua_State* L, const std::string& action)
{
    getView();  // no action without the view
    runMenuAction(L, action, " failed: unkown reason", __FILE__, __LINE__);
}

// Makes the callback that menus built from a script run with their action text. It enters
// onMenuAction with the state given here.
std::function<void(const std::string&)> LuaKelView::actionRunner(lua_State* L)
{
    const std::weak_ptr<LuaKelView> self = std::static_pointer_cast<LuaKelView>(shared_from_this());
    return [self, L](const std::string& action) {
        if (auto alive = self.lock())  // the view object's menus end with it
            alive->onMenuAction(L, action);
    };
}

void LuaKelView::setMenu(lua_State* L)
{
    // When the description is refused with an exception, the view keeps the menu it had.
    auto menu = ScriptMenu::build(L, actionRunner(L));
    getView()->setComponentPopupMenu(menu);
}

// Takes the menu description from the top of the stack, with optional x and y below it, and opens
// the menu at that point of the view.
void LuaKelView::showMenu(lua_State* L)
{
    const ViewPtr view = getView();
    forgetShownMenu(view);  // also when the new description is refused
    const int height = lua_gettop(L);
    auto menu = ScriptMenu::build(L, actionRunner(L));
    view->putClientProperty(kAddMenuKey, std::weak_ptr<vardun::tavik::components::PopupMenu>(menu));
    // Removes the description and whatever build left above it, which brings the coordinates to
    // the top.
    lua_settop(L, height - 1);  // ... [x y]
    double x = 0;
    double y = 0;
    // y lies above x, and both lose their fraction: 10.7 and 20.2 open the menu at 10, 20. A
    // single number is taken as y while x stays 0.
    if (lua_gettop(L) >= 2 && lua_isnumber(L, -1) && lua_isnumber(L, -2)) {
        y = static_cast<int>(lua_tonumber(L, -1));
        x = static_cast<int>(lua_tonumber(L, -2));
        lua_settop(L, -3);
    } else if (lua_gettop(L) >= 1 && lua_isnumber(L, -1)) {
        y = static_cast<int>(lua_tonumber(L, -1));
    }
    auto& manager = vardun::tavik::components::MenuSelectionManager::defaultManager();
    // The old path is cleared first, then the new menu becomes the whole selection path.
    manager.clearSelectedPath();
    manager.setSelectedPath(vardun::tavik::components::MenuPath{menu});
    menu->setInvoker(view);
    // The point is relative to the view, while the menu is shown in screen coordinates.
    menu->show(view->convertPointToScreen(vardun::tavik::Point2D(x, y)));
}

void LuaKelView::closeMenu(lua_State*)
{
    forgetShownMenu(getView());
}

Loki::NullType LuaKelView::createListWindow(lua_State* L)
{
    // Creation runs inside the wrapper too, so its failures also reach the script with the "view
    // is not available: " prefix.
    prefixed([&] {
        const ViewPtr view = getView();
        LuaKelListWindow::create(L, view->getFirstContainer<vardun::tavik::components::Window>());
    });
    return {};
}

}  // namespace kel::scripts
