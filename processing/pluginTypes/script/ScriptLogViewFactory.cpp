/*
 * Keeps one process-wide maker function behind a mutex and calls it to build a log view. make
 * copies the maker out under the lock and runs the copy after the lock is released, so a maker
 * that calls setMaker or hasMaker does not lock the same mutex twice.
 */
#include "processing/pluginTypes/script/ScriptLogViewFactory.h"

#include <mutex>
#include <utility>

namespace kel::processing {

namespace {

struct Registry {
    std::mutex lock;
    ScriptLogViewFactory::Maker maker;
};

// Filled from static initialisers of other files: made on first use.
Registry& registry()
{
    static Registry instance;
    return instance;
}

}  // namespace

void ScriptLogViewFactory::setMaker(Maker maker)
{
    auto& r = registry();
    std::lock_guard guard(r.lock);
    r.maker = std::move(maker);
}

bool ScriptLogViewFactory::hasMaker()
{
    auto& r = registry();
    std::lock_guard guard(r.lock);
    return static_cast<bool>(r.maker);
}

std::shared_ptr<IScriptLogView> ScriptLogViewFactory::make(const WindowPtr& window, int width, int height)
{
    Maker maker;
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        maker = r.maker;
    }
    if (!maker || !window)
        return {};
    return maker(window, width, height);
}

}  // namespace kel::processing
