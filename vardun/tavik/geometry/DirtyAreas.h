#pragma once
// A short list of rectangles that together hold every area added to it: where a kept picture went
// stale. Areas stay apart, so that bringing the picture up to date costs about what changed rather
// than the box around all of it; two areas whose box adds little to what they cover become that box;
// and the list never grows past its limit, so a refresh never walks an unbounded list. Past the limit,
// an added area merges with the kept one whose box with it adds least. Only the coverage is kept:
// the order of the areas and how they were added are not.
//
// A plain value without locks: its owner's thread only.

#include <cstddef>
#include <vector>

#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik {

class DirtyAreas {
public:
    /// Two areas merge when their box covers at most this share more than the two cover together.
    static constexpr double kMergeWaste = 0.25;

    /// At most `limit` areas are kept (at least one).
    explicit DirtyAreas(std::size_t limit);

    /// Adds `area`. An empty one (no positive width or height, or not a number) adds nothing, nor does
    /// one that a kept area holds; kept areas that the added one holds, or that merge with it (see
    /// kMergeWaste), become part of it.
    void add(const Rectangle& area);
    /// Forgets every area.
    void clear() { m_areas.clear(); }
    /// The kept areas, handed over; none are kept afterwards.
    std::vector<Rectangle> take();

    const std::vector<Rectangle>& areas() const { return m_areas; }
    bool empty() const { return m_areas.empty(); }
    std::size_t size() const { return m_areas.size(); }
    std::size_t limit() const { return m_limit; }

private:
    std::size_t m_limit;
    std::vector<Rectangle> m_areas;
};

}  // namespace vardun::tavik
