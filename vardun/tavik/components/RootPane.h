#pragma once
// The container at the top of every window's component tree. Its only laid-out child is the content
// pane, into which the window's components go; it carries the window's drawing surface and is the
// key under which the UI manager files the window's look and feel. It ends the upward walks: it is
// its own validate root and counts as displayable and showing.

#include "vardun/tavik/components/AContainer.h"
#include "vardun/tavik/components/layout/ALayoutManager.h"

namespace vardun::tavik::components {

class Panel;

class RootPane : public AContainer {
public:
    static constexpr const char* kSurface = "surface";

    /// Makes a root pane, files a freshly installed basic look and feel for it in the UI manager and
    /// builds its content pane. `surface` may be empty.
    static std::shared_ptr<RootPane> create(const ISurface::Ptr& surface);

    /// Never a delegate of its own.
    UIPtr createUI(const LookAndFeelPtr&) override { return {}; }
    void postConstructor() override;
    bool processMouseEvent(events::MouseEvent& event) override { return AContainer::processMouseEvent(event); }
    /// A context on the window's surface, or on a recording surface while there is none.
    ContextPtr getDrawContext() override;
    bool isDisplayable() const override { return true; }
    bool isShowing() const override { return true; }
    bool isValidateRoot() const override { return true; }

    /// Raises IllegalArgumentException for an empty pane. An earlier content pane stays a child.
    virtual void setContentPane(const std::shared_ptr<Panel>& contentPane);
    virtual std::shared_ptr<Panel> getContentPane() const { return m_contentPane; }

    /// Stores the window's surface and fires "surface" (old, new).
    void setSurface(const ISurface::Ptr& surface);
    ISurface::Ptr getSurface() const { return m_surface; }

    /// Makes the content pane fill the root pane.
    class RootLayout : public ALayoutManager {
    public:
        explicit RootLayout(RootPane* rootPane) : m_rootPane(rootPane) {}
        void layoutContainer(ContainerPtr container) override;
        Dimension minimumLayoutSize(ContainerPtr container) override;
        Dimension maximumLayoutSize(ContainerPtr container) override;
        Dimension preferredLayoutSize(ContainerPtr container) override;
        Coordinate getLayoutAlignmentY(ContainerPtr) override { return 0; }
        Coordinate getLayoutAlignmentX(ContainerPtr) override { return 0; }

    private:
        enum class Kind { Minimum, Preferred, Maximum };
        Dimension layoutSize(const ContainerPtr& container, Kind kind) const;

        RootPane* m_rootPane;  // not owned: the root pane owns this layout
    };

protected:
    friend class AComponent;
    explicit RootPane(const ISurface::Ptr& surface);

private:
    std::shared_ptr<Panel> createContentPane();

    std::shared_ptr<Panel> m_contentPane;
    ISurface::Ptr m_surface;
};

}  // namespace vardun::tavik::components
