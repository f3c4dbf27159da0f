#pragma once
// A listener for the texts a drawing context turns into glyph outlines. A thread sets one while it
// paints (the window toolkit's trace does); contexts on that thread then report each text with its
// ink box in device coordinates. Without a listener a text costs one thread-local read.

#include "vardun/tavik/geometry/Rectangle.h"

#include <string>

namespace vardun::tavik {

class TextTrace {
public:
    using Sink = void (*)(void* owner, const std::string& text, const Rectangle& deviceBox);

    /// Sets this thread's listener (null switches it off) and answers the one it replaces.
    static Sink setSink(Sink sink, void* owner);
    static bool isActive();
    /// Hands the text to this thread's listener, if any.
    static void report(const std::string& text, const Rectangle& deviceBox);
};

}  // namespace vardun::tavik
