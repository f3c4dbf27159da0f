/*
 * Keeps one process-wide factory for editor window sessions, so that create can be called without
 * knowing the implementation. setMaker installs it, and until then create throws.
 */
#include "processing/interprocess/IEditorWindowSession.h"

#include <mutex>

#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing::interprocess {

namespace {

std::mutex& makerMutex()
{
    static auto* mutex = new std::mutex;  // never destroyed: sessions may end during process exit
    return *mutex;
}

IEditorWindowSession::Maker& maker()
{
    static auto* installed = new IEditorWindowSession::Maker;
    return *installed;
}

}  // namespace

// Replaces the earlier maker; an empty one makes later create calls throw.
void IEditorWindowSession::setMaker(Maker made)
{
    std::lock_guard lock(makerMutex());
    maker() = std::move(made);
}

std::shared_ptr<IEditorWindowSession> IEditorWindowSession::create(const std::weak_ptr<APluginImpl>& plugin,
                                                                   SizeListener sized)
{
    // The maker is copied under the lock and called after its release, so a slow maker blocks no
    // other caller and one that calls setMaker does not deadlock.
    Maker make;
    {
        std::lock_guard lock(makerMutex());
        make = maker();
    }
    if (!make)
        throw vardun::com::exceptions::IllegalStateException("no editor window session in this program",
                                                             "processing/interprocess/IEditorWindowSession",
                                                             std::to_string(__LINE__));
    return make(plugin, std::move(sized));
}

}  // namespace kel::processing::interprocess
