#pragma once
// A window whose native window has a caption and a sizing frame; it adds the title. The editor's
// dialogs and browser windows are framed windows. Window thread only.

#include <string>

#include "vardun/tavik/components/windows/Window.h"

namespace vardun::tavik::components {

/// A window with a caption and a sizing frame, and a title.
class FramedWindow : public Window {
public:
    using Ptr = std::shared_ptr<FramedWindow>;
    static Ptr create(const Window::Ptr& parent);
    static Ptr create(const AWindowImpl::Ptr& impl, const Window::Ptr& parent);
    ~FramedWindow() override;

    virtual void setTitle(const std::string& title);
    virtual std::string getTitle() const;

protected:
    explicit FramedWindow(const Window::Ptr& parent);
    FramedWindow(const AWindowImpl::Ptr& impl, const Window::Ptr& parent);
};

}  // namespace vardun::tavik::components
