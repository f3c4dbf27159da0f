/*
 * Swaps logXError in as the Xlib error handler on construction and puts the saved handler and
 * context back on destruction, so nested scopes must end in reverse order. The context is kept per
 * thread, while the error count is shared by the whole process.
 */
#include "vardun/com/dialogs/x11/XErrorScope.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace vardun::com::x11 {

namespace {

std::atomic<unsigned long> s_errors{0};
thread_local const char* s_context = "X work";

int logXError(Display* display, XErrorEvent* event)
{
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof(text));
    std::fprintf(stderr, "X error in %s: %s (request %d, resource 0x%lx)\n", s_context, text,
                 int(event->request_code), event->resourceid);
    s_errors.fetch_add(1);
    return 0;
}

}  // namespace

XErrorScope::XErrorScope(Display* display, const char* context)
    : m_display(display), m_previousContext(s_context),
      m_previous(reinterpret_cast<void*>(XSetErrorHandler(logXError)))
{
    // Only the pointer is kept, so the string must outlive the scope; a literal does.
    s_context = context;
}

XErrorScope::~XErrorScope()
{
    if (m_display != nullptr)
        XSync(m_display, False);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(m_previous));
    s_context = m_previousContext;
}

unsigned long XErrorScope::errorCount() noexcept
{
    return s_errors.load();
}

}  // namespace vardun::com::x11
