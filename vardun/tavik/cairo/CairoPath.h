#pragma once
// A cairo path copy (cairo_copy_path or cairo_copy_path_flat), released with cairo_path_destroy.

#include "vardun/tavik/drawing/Path.h"

typedef struct cairo_path cairo_path_t;

namespace vardun::tavik {

class CairoPath : public Path {
public:
    /// Takes ownership of the copy.
    explicit CairoPath(cairo_path_t* path) : m_path(path) {}
    CairoPath(const CairoPath&) = delete;
    CairoPath& operator=(const CairoPath&) = delete;
    ~CairoPath() override;

    const cairo_path_t* getCairoPath() const { return m_path; }

private:
    cairo_path_t* m_path;
};

}  // namespace vardun::tavik
