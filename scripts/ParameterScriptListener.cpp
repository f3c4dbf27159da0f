#include "scripts/ParameterScriptListener.h"

#include <cstdio>
#include <exception>

#include "processing/base/AudioThread.h"
#include "processing/base/HandOver.h"
#include "processing/model/IParameter.h"
#include "scripts/ScriptEntry.h"
#include "scripts/view/LuaKelObject.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace kel::scripts {

std::shared_ptr<ParameterScriptListener> ParameterScriptListener::create(lua_State* L, std::string code,
                                                                         const std::shared_ptr<LuaKelObject>& proxy,
                                                                         processing::IParameter& parameter)
{
    auto* sender = parameter.getValueChangedSender();
    if (!sender)
        return nullptr;
    std::shared_ptr<ParameterScriptListener> listener(new ParameterScriptListener(L, std::move(code), proxy));
    const std::weak_ptr<ParameterScriptListener> weak = listener;
    listener->m_handOver = std::make_unique<::processing::HandOver>([weak] {
        if (auto alive = weak.lock())
            alive->post();
    });
    // Untracked (tracking a std::weak_ptr allocates on every call); the listener holds the
    // connection and cuts it when it goes.
    listener->m_connection = sender->addValueChangedListener([weak](void*, const float&) {
        if (auto alive = weak.lock())
            alive->notify();
    });
    return listener;
}

ParameterScriptListener::ParameterScriptListener(lua_State* L, std::string code, std::weak_ptr<LuaKelObject> proxy)
    : m_state(L), m_code(std::move(code)), m_proxy(std::move(proxy))
{
}

ParameterScriptListener::~ParameterScriptListener()
{
    m_connection.disconnect();
    m_handOver.reset();
}

void ParameterScriptListener::notify() noexcept
{
    if (m_pending.exchange(true, std::memory_order_acq_rel))
        return;
    if (::processing::AudioThread::isCurrent()) {
        m_handOver->request();
        return;
    }
    try {
        post();
    } catch (...) {
        m_pending.store(false, std::memory_order_release);
    }
}

void ParameterScriptListener::post()
{
    const std::weak_ptr<ParameterScriptListener> weak = weak_from_this();
    vardun::tavik::components::WindowToolkit::getDefaultToolkit()->invokeLater(
        [weak] {
            if (auto alive = weak.lock())
                alive->run();
        },
        0, weak);
}

void ParameterScriptListener::run()
{
    m_pending.store(false, std::memory_order_release);
    const auto proxy = m_proxy.lock();
    if (!proxy)
        return;
    try {
        enterState(m_state, __FILE__, __LINE__, [&] {
            // The proxy's table may have been collected while the run was on its way.
            if (!LuaKelObject::findByUid(proxy->getUid()))
                return;
            m_runs.fetch_add(1, std::memory_order_relaxed);
            try {
                vardun::lua::executeString(m_state, m_code);
            } catch (...) {
                // A failing listener reports nothing and stays connected.
            }
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "parameter listener skipped: %s\n", e.what());
    }
}

}  // namespace kel::scripts
