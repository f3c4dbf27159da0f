#pragma once
// A record of what the windows show, for tools that drive the user interface from outside the
// process: each painted window, each drawn component with its bounds and each drawn text with its
// ink box, in root-window coordinates, one line each:
//
//   paint 0xID X Y W H
//   component TYPE "NAME" X Y W H @ADDRESS
//   text "TEXT" X Y W H
//
// ADDRESS tells one component from another of the same type and name while it lives.
// Quotes, backslashes and line breaks inside quotes are escaped with a backslash (\n for a break).
// Off until `start` names a file; while off, drawing pays one atomic read per component.

#include "vardun/tavik/drawing/IDrawContext.h"
#include "vardun/tavik/geometry/Point2D.h"
#include "vardun/tavik/geometry/Rectangle.h"

#include <memory>
#include <string>

namespace vardun::tavik::components {

class AComponent;

class UiTrace {
public:
    /// Appends to the file from now on; false (and still off) when it cannot be opened.
    static bool start(const std::string& path);
    static void stop();
    static bool isOn();

    /// Marks a component being drawn into `context` on this thread: the component is written, and
    /// texts drawn meanwhile are placed through it. Components outside any open window only pass the
    /// mapping of the one around them on.
    class Scope {
    public:
        Scope(const AComponent& component, const std::shared_ptr<IDrawContext>& context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool m_pushed = false;
    };

    /// Written after a window painted; the file is flushed, so a reader sees whole paints.
    static void windowPainted(unsigned long windowId, const Rectangle& screenBounds);

    /// The line's quoting, for readers and tests.
    static std::string quote(const std::string& text);
};

}  // namespace vardun::tavik::components
