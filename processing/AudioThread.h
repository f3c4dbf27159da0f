#pragma once
// Tells code that runs on several threads whether it runs for the host's audio callback right now.
// The plug-in object marks its block and event calls with a Scope; code below them that would
// allocate, send an event or take a lock without a bound on the audio thread hands that work over
// (processing::HandOver) when the mark is set, and does it at once otherwise.
//
// Threads: any thread; the mark belongs to the calling thread only.

namespace processing {

class AudioThread {
public:
    /// True while the calling thread is inside a Scope.
    static bool isCurrent() noexcept { return t_depth > 0; }

    /// Marks the calling thread for its lifetime; scopes nest.
    class Scope {
    public:
        Scope() noexcept { ++t_depth; }
        ~Scope() { --t_depth; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    static inline thread_local int t_depth = 0;
};

}  // namespace processing
