#pragma once
// The binding template: turns a list of method declarations of a script-visible class into the
// fields of its Lua object tables. A binding class derives from Binding<its parent, itself> (the
// parent: ALuaObject or a bound class), declares one pure virtual operation per script method,
// taking the registration state first and then the method's Lua arguments, and lists them:
//
//   class LuaTimerBase : public vardun::lua::Binding<vardun::lua::ALuaObject, LuaTimerBase> {
//   public:
//       virtual void start(lua_State* L) = 0;
//       virtual void stop(lua_State* L) = 0;
//   private:
//       friend class vardun::lua::Binding<vardun::lua::ALuaObject, LuaTimerBase>;
//       using Methods = vardun::lua::MethodList<vardun::lua::Method<"start", &LuaTimerBase::start>,
//                                               vardun::lua::Method<"stop", &LuaTimerBase::stop>>;
//   };
//
// Binding registers the parent's methods first and unregisters them last.
//
// Each Method has its own process-wide registry (uid -> the object and its registration state) and
// one native function. A call from Lua finds the object through the uid of argument 1, reads the
// declared arguments from the top of the stack down (the last from -1), pops them, calls the
// operation and pushes its result. Errors reach the script as the Lua errors
// "callback failed, invalid table.", "callback failed. UUID not found",
// "function arguments mismatch", an exception's what() text, or "unknown error".
//
// Ownership: a registry entry holds the object weakly; ALuaObject's binding keeps it alive. A call
// holds the object for its own duration, so a collection during the call cannot end it midway.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/lua/ALuaObject.h"
#include "vardun/lua/CallbackRegistry.h"
#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaException.h"
#include "vardun/lua/detail/NativeFrame.h"
#include "vardun/lua/detail/StackValue.h"

namespace vardun::lua {

/// A method's Lua name as a template argument.
template <std::size_t N>
struct LuaName {
    constexpr LuaName(const char (&text)[N]) { std::copy_n(text, N, m_text); }
    constexpr const char* c_str() const { return m_text; }
    char m_text[N];
};

namespace detail {

template <class>
struct OperationTraits;

template <class O, class R, class... A>
struct OperationTraits<R (O::*)(lua_State*, A...)> {
    using Owner = O;
    using ResultType = R;
    using Arguments = std::tuple<std::decay_t<A>...>;
};

template <class O, class R, class... A>
struct OperationTraits<R (O::*)(lua_State*, A...) noexcept> : OperationTraits<R (O::*)(lua_State*, A...)> {};

/// What a method's registry holds per uid.
template <class Owner>
struct BoundObject {
    std::weak_ptr<Owner> object;
    lua_State* state = nullptr;
};

[[noreturn]] inline void throwMismatch()
{
    throw ExecutionFailed(kArgumentsMismatch);
}

}  // namespace detail

/// One script method: its Lua name and the operation it calls.
template <LuaName Name, auto Operation>
class Method {
    using Traits = detail::OperationTraits<decltype(Operation)>;
    using Owner = typename Traits::Owner;
    using ResultType = typename Traits::ResultType;
    using Arguments = typename Traits::Arguments;
    static constexpr int kArity = static_cast<int>(std::tuple_size_v<Arguments>);

public:
    using Entry = detail::BoundObject<Owner>;

    static const char* luaName() { return Name.c_str(); }

    /// The method's own registry, shared by all states; created on first use and never destroyed,
    /// since a state may be closed during process exit.
    static CallbackRegistry<Entry>& registry()
    {
        static auto* registry = new CallbackRegistry<Entry>;
        return *registry;
    }

    /// The native function stored in every object table under luaName().
    static int callback(lua_State* L)
    {
        Entry entry;
        detail::findEntry(L, registry(), entry);  // args...
        return guardedCall(L, [&]() -> int {
            const std::shared_ptr<Owner> object = entry.object.lock();
            if (!object)  // an entry left behind by a class that keeps them past collection
                throw ExecutionFailed(detail::kUidNotFound);
            Arguments arguments;
            readArguments(L, arguments, std::make_index_sequence<kArity>{});
            lua_settop(L, -(kArity + 1));  // object (and any extra values)
            return callOperation(*object, entry.state, L, arguments);
        });
    }

private:
    template <std::size_t... I>
    static void readArguments([[maybe_unused]] lua_State* L, [[maybe_unused]] Arguments& arguments, std::index_sequence<I...>)
    {
        bool accepted = true;
        // The last declared argument comes first, from the top of the stack; the first refusal
        // skips the rest.
        ((accepted = accepted && readArgument<kArity - 1 - I>(L, arguments)), ...);
        if (!accepted)
            detail::throwMismatch();
    }

    template <std::size_t P>
    static bool readArgument(lua_State* L, Arguments& arguments)
    {
        const int depth = kArity - static_cast<int>(P);
        if (depth > lua_gettop(L))  // fewer values than arguments, the object table included
            return false;
        using T = std::tuple_element_t<P, Arguments>;
        return detail::Argument<T>::read(L, -depth, std::get<P>(arguments));
    }

    static int callOperation(Owner& object, lua_State* bound, lua_State* L, Arguments& arguments)
    {
        auto call = [&](auto&... values) { return (object.*Operation)(bound, values...); };
        if constexpr (std::is_void_v<ResultType>) {
            std::apply(call, arguments);
            return 0;
        } else {
            const ResultType result = std::apply(call, arguments);
            return detail::Result<ResultType>::push(L, result);
        }
    }
};

/// A method of one object ready for registration: the method and what its registry will hold.
template <class M>
struct BoundFunction {
    using MethodType = M;
    typename M::Entry entry;
};

/// Registers a group of at most ten bound functions of the object whose table is at the absolute
/// index `tableIndex` (which must be the top of the stack) under `uid`: each function's registry
/// gets the uid's entry and the table gets the method's native function under its Lua name.
/// IllegalArgumentException "registerFunctions: index not a table" when the top is no table.
template <class... Bound>
void registerFunctions(lua_State* L, const std::tuple<Bound...>& group, int tableIndex, const std::string& uid)
{
    static_assert(sizeof...(Bound) <= 10, "methods are registered in groups of at most ten");
    if (lua_type(L, -1) != LUA_TTABLE)
        VARDUN_THROW(vardun::com::exceptions::IllegalArgumentException, "registerFunctions: index not a table");
    auto registerOne = [&](const auto& bound) {
        using M = typename std::decay_t<decltype(bound)>::MethodType;
        M::registry().set(uid, bound.entry);
        lua_pushstring(L, M::luaName());  // ... name
        lua_pushcclosure(L, &M::callback, 0);  // ... name function
        lua_settable(L, tableIndex);  // ...
    };
    std::apply([&](const auto&... bound) { (registerOne(bound), ...); }, group);
}

/// The script methods of one binding class, in registration order.
template <class... Methods>
class MethodList {
    static constexpr std::size_t kCount = sizeof...(Methods);
    static constexpr std::size_t kGroupSize = 10;
    // A class without methods of its own still makes one (empty) registration, which tests the table.
    static constexpr std::size_t kGroups = kCount == 0 ? 1 : (kCount + kGroupSize - 1) / kGroupSize;

public:
    /// Registers every method of `object` (whose uid is already set) into its table at `tableIndex`.
    template <class Owner>
    static void registerAll(lua_State* L, int tableIndex, Owner& object)
    {
        const std::shared_ptr<Owner> self = std::static_pointer_cast<Owner>(object.shared_from_this());
        const auto all = std::make_tuple(BoundFunction<Methods>{{self, L}}...);
        registerGroups(L, all, tableIndex, object.getUid(), std::make_index_sequence<kGroups>{});
    }

    /// Removes `uid` from every method's registry; an absent uid is no error.
    static void unregisterAll(std::string_view uid) { (Methods::registry().erase(uid), ...); }

private:
    template <class Tuple, std::size_t... G>
    static void registerGroups(lua_State* L, const Tuple& all, int tableIndex, const std::string& uid, std::index_sequence<G...>)
    {
        (registerGroup<G>(L, all, tableIndex, uid), ...);
    }

    template <std::size_t G, class Tuple>
    static void registerGroup(lua_State* L, const Tuple& all, int tableIndex, const std::string& uid)
    {
        constexpr std::size_t begin = G * kGroupSize;
        constexpr std::size_t count = std::min(kGroupSize, kCount - begin);
        registerFunctions(L, slice<begin>(all, std::make_index_sequence<count>{}), tableIndex, uid);
    }

    template <std::size_t Offset, class Tuple, std::size_t... I>
    static auto slice(const Tuple& all, std::index_sequence<I...>)
    {
        return std::make_tuple(std::get<Offset + I>(all)...);
    }
};

/// The registration every binding class repeats, written once: `Self` (the binding class, deriving
/// from Binding<Parent, Self>) names its methods in a member type `Methods` (a MethodList, which may
/// be private when Self befriends this class). Registration puts Parent's methods first, then Self's;
/// unregistration removes Self's, then Parent's.
template <class Parent, class Self>
class Binding : public Parent {
public:
    void registerFunctions(lua_State* L, int table) override
    {
        Parent::registerFunctions(L, table);
        Self::Methods::registerAll(L, table, static_cast<Self&>(*this));
    }
    void unregisterFunctions(lua_State* L) override
    {
        Self::Methods::unregisterAll(this->uidToUnregister());
        Parent::unregisterFunctions(L);
    }
};

}  // namespace vardun::lua
