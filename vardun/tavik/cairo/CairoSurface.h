#pragma once
// A surface over one cairo surface, which it owns from construction: the constructor refuses a
// cairo surface in an error state, the destructor flushes, finishes and releases it. Image and
// recording surfaces derive from it; the draw context reads its handle.

#include "vardun/com/exceptions/Exception.h"
#include "vardun/tavik/drawing/ISurface.h"

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace vardun::tavik {

class CairoSurface : public virtual ISurface {
public:
    using Ptr = std::shared_ptr<CairoSurface>;

    /// A cairo surface that could not be made; the message is cairo's status text.
    class SurfaceCreationFailed : public vardun::com::Exception {
    public:
        using Exception::Exception;
    };

    /// Takes ownership of the handle; raises SurfaceCreationFailed (and releases the handle) when its
    /// status is an error.
    explicit CairoSurface(cairo_surface_t* surface);
    CairoSurface(const CairoSurface&) = delete;
    CairoSurface& operator=(const CairoSurface&) = delete;
    virtual ~CairoSurface();

    Rectangle getClipRect() override { return getSize(); }
    void setHint(int) override {}

    cairo_surface_t* getCairoSurface() const { return m_surface; }

private:
    cairo_surface_t* m_surface = nullptr;
};

}  // namespace vardun::tavik
