#pragma once
// The size arithmetic of the box layout: what one child (or a whole row or column) needs along one
// axis, in whole pixels, and how an allocation is shared out among children.

#include <vector>

namespace vardun::tavik::components {

struct SizeRequirements {
    int minimum = 0;
    int preferred = 0;
    int maximum = 0;
    float alignment = 0.5f;

    SizeRequirements() = default;
    /// Clamps the alignment into [0, 1].
    SizeRequirements(int min, int pref, int max, float align);

    /// The children laid end to end: sums of the three extents, alignment 0.5.
    static SizeRequirements getTiledSizeRequirements(const std::vector<SizeRequirements>& children);
    /// The children aligned on one common line.
    static SizeRequirements getAlignedSizeRequirements(const std::vector<SizeRequirements>& children);
    /// Spans that grow towards the maxima or shrink towards the minima to fill `allocation`, laid end to end.
    static void calculateTiledPositions(int allocation, const SizeRequirements& total,
                                        const std::vector<SizeRequirements>& children, std::vector<int>& offsets,
                                        std::vector<int>& spans);
    /// Spans and offsets that put every child's alignment point on the total's.
    static void calculateAlignedPositions(int allocation, const SizeRequirements& total,
                                          const std::vector<SizeRequirements>& children, std::vector<int>& offsets,
                                          std::vector<int>& spans);
};

}  // namespace vardun::tavik::components
