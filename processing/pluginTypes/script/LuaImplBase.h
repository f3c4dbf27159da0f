#pragma once
// The script-visible face of a script plug-in: the 24 host functions that a script calls on its
// plug-in's object (kel.plug:log(...), kel.plug:getChannel(1), ...), bound to Lua under the class
// name "LuaImpl". Each is an operation taking the calling state first; "args from the stack"
// operations read their Lua arguments themselves. LuaImpl implements them.
//
// Ownership: while the object's table lives in a state, the binding keeps the object alive; the
// plug-in therefore closes its state before its owner lets it go.
//
// Threads: the thread that runs the script (the host's audio thread inside the audio callbacks),
// always holding the plug-in's script lock.

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "vardun/lua/ALuaObject.h"
#include "vardun/lua/InlineText.h"
#include "vardun/lua/LuaRegisterFunction.h"
#include "vardun/lua/LuaSequenceEx.h"

namespace kel::processing {

class LuaImplBase : public vardun::lua::ALuaObject {
public:
    using Text = vardun::lua::InlineText;
    using Samples = vardun::lua::LuaSequenceEx<float>;

    // --- Log (args from the stack) ---------------------------------------------------------------
    virtual void log(lua_State* L) = 0;
    virtual void logWarn(lua_State* L) = 0;
    virtual void logErr(lua_State* L) = 0;
    virtual void logTrace(lua_State* L) = 0;
    // --- MIDI, channels, analysis ----------------------------------------------------------------
    virtual void sendMidi(lua_State* L) = 0;
    virtual Samples getChannel(lua_State* L, int channel) = 0;
    /// Pushes nothing itself: the two views over the transformed values are pushed as two tables.
    virtual boost::tuple<Samples, Samples> fft(lua_State* L) = 0;
    virtual double getFrequency(lua_State* L) = 0;
    virtual void setChannel(lua_State* L) = 0;
    // --- Transport -------------------------------------------------------------------------------
    virtual double getSamplePos(lua_State* L) = 0;
    virtual double getBarStartPos(lua_State* L) = 0;
    virtual double getPpqPos(lua_State* L) = 0;
    virtual int getTimeSigNumerator(lua_State* L) = 0;
    virtual int getTimeSigDenominator(lua_State* L) = 0;
    virtual double getTempo(lua_State* L) = 0;
    virtual bool transportIsPlaying(lua_State* L) = 0;
    // --- Parameters ------------------------------------------------------------------------------
    virtual void setParameterValue(lua_State* L, Text name, float value) = 0;
    virtual void setParameterDisplay(lua_State* L, Text name, Text display) = 0;
    virtual float getParameterValue(lua_State* L, Text name) = 0;
    virtual std::string getParameterDisplay(lua_State* L, Text name) = 0;
    virtual void addParameterListener(lua_State* L, Text name, Text function) = 0;
    virtual void removeParameterListener(lua_State* L, Text name, Text function) = 0;
    // --- Persistent data -------------------------------------------------------------------------
    /// Pushes the table itself.
    virtual Loki::NullType getPersistUserData(lua_State* L, Text key) = 0;
    virtual void setPersistUserData(lua_State* L) = 0;

    void registerFunctions(lua_State* L, int tableIndex) override;
    void unregisterFunctions(lua_State* L) override;

private:
    template <vardun::lua::LuaName N, auto Op>
    using M = vardun::lua::Method<N, Op>;
    using Methods = vardun::lua::MethodList<
        M<"log", &LuaImplBase::log>, M<"logWarn", &LuaImplBase::logWarn>, M<"logErr", &LuaImplBase::logErr>,
        M<"logTrace", &LuaImplBase::logTrace>, M<"sendMidi", &LuaImplBase::sendMidi>,
        M<"getChannel", &LuaImplBase::getChannel>, M<"fft", &LuaImplBase::fft>,
        M<"getFrequency", &LuaImplBase::getFrequency>, M<"setChannel", &LuaImplBase::setChannel>,
        M<"getSamplePos", &LuaImplBase::getSamplePos>, M<"getBarStartPos", &LuaImplBase::getBarStartPos>,
        M<"getPpqPos", &LuaImplBase::getPpqPos>, M<"getTimeSigNumerator", &LuaImplBase::getTimeSigNumerator>,
        M<"getTimeSigDenominator", &LuaImplBase::getTimeSigDenominator>, M<"getTempo", &LuaImplBase::getTempo>,
        M<"transportIsPlaying", &LuaImplBase::transportIsPlaying>,
        M<"setParameterValue", &LuaImplBase::setParameterValue>,
        M<"setParameterDisplay", &LuaImplBase::setParameterDisplay>,
        M<"getParameterValue", &LuaImplBase::getParameterValue>,
        M<"getParameterDisplay", &LuaImplBase::getParameterDisplay>,
        M<"addParameterListener", &LuaImplBase::addParameterListener>,
        M<"removeParameterListener", &LuaImplBase::removeParameterListener>,
        M<"getPersistUserData", &LuaImplBase::getPersistUserData>,
        M<"setPersistUserData", &LuaImplBase::setPersistUserData>>;
};

}  // namespace kel::processing
