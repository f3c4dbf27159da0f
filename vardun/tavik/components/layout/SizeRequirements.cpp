/*
 * Works out extents and positions along one axis. The two get functions fold the children into a
 * total; the two calculate functions split an allocation among them, the tiled one from sums it
 * takes itself, the aligned one from the total's alignment. Callers must size offsets and spans to
 * at least the number of children, since both are written by index.
 */
#include "vardun/tavik/components/layout/SizeRequirements.h"

#include <algorithm>

namespace vardun::tavik::components {

namespace {

float clampAlignment(float value)
{
    return value > 1.0f ? 1.0f : (value < 0.0f ? 0.0f : value);
}

}  // namespace

SizeRequirements::SizeRequirements(int min, int pref, int max, float align)
    : minimum(min), preferred(pref), maximum(max), alignment(clampAlignment(align))
{
}

SizeRequirements SizeRequirements::getTiledSizeRequirements(const std::vector<SizeRequirements>& children)
{
    SizeRequirements total(0, 0, 0, 0.5f);
    for (const auto& child : children) {
        total.minimum += child.minimum;
        total.preferred += child.preferred;
        total.maximum += child.maximum;
    }
    return total;
}

SizeRequirements SizeRequirements::getAlignedSizeRequirements(const std::vector<SizeRequirements>& children)
{
    int ascent[3] = {0, 0, 0};
    int descent[3] = {0, 0, 0};
    for (const auto& child : children) {
        const int values[3] = {child.minimum, child.preferred, child.maximum};
        for (int field = 0; field < 3; ++field) {
            // The descent takes the rest, so truncation loses no pixel. Extents of 20 at 0.5 and
            // 30 at 0 split into 10/10 and 0/30, for a total of 10 + 30 = 40.
            const int a = static_cast<int>(child.alignment * values[field]);
            ascent[field] = std::max(ascent[field], a);
            descent[field] = std::max(descent[field], values[field] - a);
        }
    }
    const int minimum = ascent[0] + descent[0];
    // Derived from the minimum extents alone: 10 of 40 gives 0.25. The test avoids dividing by a
    // minimum of 0.
    const float alignment = minimum > 0 ? clampAlignment(static_cast<float>(ascent[0]) / minimum) : 0.0f;
    SizeRequirements total(minimum, ascent[1] + descent[1], ascent[2] + descent[2], alignment);
    return total;
}

void SizeRequirements::calculateTiledPositions(int allocation, const SizeRequirements&,
                                               const std::vector<SizeRequirements>& children,
                                               std::vector<int>& offsets, std::vector<int>& spans)
{
    // 64-bit, so that several maxima near the int limit can be summed.
    long long min = 0;
    long long pref = 0;
    long long max = 0;
    for (const auto& child : children) {
        min += child.minimum;
        pref += child.preferred;
        max += child.maximum;
    }
    if (allocation < pref) {
        // The cap keeps factor at 1 or less, so spans stop at the minima even if they then exceed
        // the allocation. Minima 10 and 30, preferred 20 and 60, allocation 60: factor is 20 / 40
        // = 0.5, spans 15 and 45.
        const long long play = std::min(pref - allocation, pref - min);
        const float factor = pref == min ? 0.0f : static_cast<float>(play) / static_cast<float>(pref - min);
        for (std::size_t i = 0; i < children.size(); ++i) {
            const float shrink = factor * (children[i].preferred - children[i].minimum);
            spans[i] = static_cast<int>(children[i].preferred - shrink);
        }
    } else {
        // Space beyond the summed maxima stays unused, as do pixels lost to truncation.
        const long long play = std::min(allocation - pref, max - pref);
        const float factor = max == pref ? 0.0f : static_cast<float>(play) / static_cast<float>(max - pref);
        for (std::size_t i = 0; i < children.size(); ++i)
            spans[i] = children[i].preferred + static_cast<int>(factor * (children[i].maximum - children[i].preferred));
    }
    int offset = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        offsets[i] = offset;
        offset += spans[i];
    }
}

void SizeRequirements::calculateAlignedPositions(int allocation, const SizeRequirements& total,
                                                 const std::vector<SizeRequirements>& children,
                                                 std::vector<int>& offsets, std::vector<int>& spans)
{
    const int totalAscent = static_cast<int>(allocation * total.alignment);
    const int totalDescent = allocation - totalAscent;
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Spans may reach the maximum; minimum and preferred are not consulted. With allocation 40
        // and total alignment 0.25 the line lies at 10, so a child of maximum 30 aligned at 0 gets
        // offset 10 and span 30.
        const int maxAscent = static_cast<int>(children[i].maximum * children[i].alignment);
        const int maxDescent = children[i].maximum - maxAscent;
        const int ascent = std::min(totalAscent, maxAscent);
        const int descent = std::min(totalDescent, maxDescent);
        offsets[i] = totalAscent - ascent;
        spans[i] = ascent + descent;
    }
}

}  // namespace vardun::tavik::components
