#include "vardun/tavik/geometry/DirtyAreas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vardun::tavik {

namespace {

/// A rectangle by its corners, in plain numbers.
struct Box {
    double x0, y0, x1, y1;
};

Box toBox(const Rectangle& r)
{
    const double x = r.getX();
    const double y = r.getY();
    return Box{x, y, x + double(r.getWidth()), y + double(r.getHeight())};
}

/// Origin and size, with the far corner (origin + size) rounded out to the box's own where the
/// difference loses a last bit: a merged area never ends short of an area it took in.
Rectangle toRectangle(const Box& b)
{
    const auto extent = [](double from, double to) {
        double size = to - from;
        while (from + size < to)
            size = std::nextafter(size, std::numeric_limits<double>::infinity());
        return size;
    };
    return Rectangle(b.x0, b.y0, extent(b.x0, b.x1), extent(b.y0, b.y1));
}

double area(const Box& b)
{
    return (b.x1 - b.x0) * (b.y1 - b.y0);
}

Box unite(const Box& a, const Box& b)
{
    return Box{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool holds(const Box& outer, const Box& inner)
{
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

/// What the box of `a` and `b` covers besides them: its area minus that of their union.
double waste(const Box& a, const Box& b)
{
    const double w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
    const double h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    const double shared = w > 0 && h > 0 ? w * h : 0.0;
    return area(unite(a, b)) - (area(a) + area(b) - shared);
}

bool mergesWith(const Box& a, const Box& b)
{
    const double wasted = waste(a, b);
    return wasted <= DirtyAreas::kMergeWaste * (area(unite(a, b)) - wasted);
}

}  // namespace

DirtyAreas::DirtyAreas(std::size_t limit) : m_limit(std::max<std::size_t>(limit, 1))
{
}

void DirtyAreas::add(const Rectangle& area)
{
    if (!(area.getWidth() > 0) || !(area.getHeight() > 0) || !(area.getX() == area.getX()) ||
        !(area.getY() == area.getY()))
        return;
    Box added = toBox(area);
    // Each round takes at least one kept area into `added`, or ends the loop.
    for (;;) {
        bool grew = false;
        for (std::size_t i = 0; i < m_areas.size();) {
            const Box kept = toBox(m_areas[i]);
            if (holds(kept, added))
                return;  // every area taken into `added` so far lies within `kept` too
            if (holds(added, kept) || mergesWith(added, kept)) {
                added = unite(added, kept);
                m_areas[i] = m_areas.back();
                m_areas.pop_back();
                grew = true;
            } else {
                ++i;
            }
        }
        if (grew)
            continue;  // the larger box may hold or merge with areas already passed
        if (m_areas.size() < m_limit)
            break;
        // Full: the added area takes in the kept one that its box grows least with.
        std::size_t best = 0;
        double least = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < m_areas.size(); ++i) {
            if (const double wasted = waste(added, toBox(m_areas[i])); wasted < least) {
                least = wasted;
                best = i;
            }
        }
        added = unite(added, toBox(m_areas[best]));
        m_areas[best] = m_areas.back();
        m_areas.pop_back();
    }
    m_areas.push_back(toRectangle(added));
}

std::vector<Rectangle> DirtyAreas::take()
{
    std::vector<Rectangle> taken;
    taken.swap(m_areas);
    return taken;
}

}  // namespace vardun::tavik
