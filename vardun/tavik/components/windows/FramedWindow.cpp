/*
 * Makes windows whose implementation carries the framed and resizeable flags, and passes the title
 * through to that implementation without keeping a copy. Both create overloads build the object
 * first and then hand it to finishCreate.
 */
#include "vardun/tavik/components/windows/FramedWindow.h"

#include "vardun/tavik/components/windows/WindowFlags.h"

namespace vardun::tavik::components {

FramedWindow::FramedWindow(const Window::Ptr& parent) : Window(parent, 0)
{
    // Set in the constructor, so the flags are already in place when finishCreate receives the
    // window.
    getWindowImpl()->setFlag(WindowFlags::WND_FRAMED, true);
    getWindowImpl()->setFlag(WindowFlags::WND_RESIZEABLE, true);
}

FramedWindow::FramedWindow(const AWindowImpl::Ptr& impl, const Window::Ptr& parent) : Window(impl, parent)
{
    getWindowImpl()->setFlag(WindowFlags::WND_FRAMED, true);
    getWindowImpl()->setFlag(WindowFlags::WND_RESIZEABLE, true);
}

FramedWindow::~FramedWindow() = default;

FramedWindow::Ptr FramedWindow::create(const Window::Ptr& parent)
{
    return finishCreate(Ptr(new FramedWindow(parent)));
}

FramedWindow::Ptr FramedWindow::create(const AWindowImpl::Ptr& impl, const Window::Ptr& parent)
{
    return finishCreate(Ptr(new FramedWindow(impl, parent)));
}

void FramedWindow::setTitle(const std::string& title)
{
    getWindowImpl()->setTitle(title);
}

std::string FramedWindow::getTitle() const
{
    return getWindowImpl()->getTitle();
}

}  // namespace vardun::tavik::components
