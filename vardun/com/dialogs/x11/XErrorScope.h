#pragma once
// Installs our X error handler for the X work of one scope and restores the previous (the host's)
// at its end. Xlib's error handler is process-wide and its default ends the process: an X error
// caused by our own requests is logged instead. Errors arrive with replies and events, so the scope
// syncs its display before it restores the previous handler, which makes every error of our requests
// reach our handler. Scopes nest. Window thread (the thread doing the X work).

typedef struct _XDisplay Display;

namespace vardun::com::x11 {

class XErrorScope {
public:
    /// `display` may be null (nothing to sync); `context` names the work in the log line.
    XErrorScope(Display* display, const char* context);
    ~XErrorScope();
    XErrorScope(const XErrorScope&) = delete;
    XErrorScope& operator=(const XErrorScope&) = delete;

    /// The display to sync at the end (for a scope that opens its display itself).
    void setDisplay(Display* display) noexcept { m_display = display; }
    /// X errors logged in this process so far.
    static unsigned long errorCount() noexcept;

private:
    Display* m_display;
    const char* m_previousContext;
    void* m_previous;
};

}  // namespace vardun::com::x11
