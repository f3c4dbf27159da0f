/*
 * Keeps one sink and its owner per thread; report calls the sink directly, on the reporting
 * thread, before it returns.
 */
#include "vardun/tavik/text/TextTrace.h"

namespace vardun::tavik {

namespace {

struct Listener {
    TextTrace::Sink sink = nullptr;
    void* owner = nullptr;
};

thread_local Listener t_listener;

}  // namespace

TextTrace::Sink TextTrace::setSink(Sink sink, void* owner)
{
    // Only the sink is answered, so whoever restores it must supply its owner again.
    const Sink previous = t_listener.sink;
    t_listener = Listener{sink, owner};
    return previous;
}

bool TextTrace::isActive() { return t_listener.sink != nullptr; }

void TextTrace::report(const std::string& text, const Rectangle& deviceBox)
{
    if (t_listener.sink != nullptr)
        t_listener.sink(t_listener.owner, text, deviceBox);
}

}  // namespace vardun::tavik
