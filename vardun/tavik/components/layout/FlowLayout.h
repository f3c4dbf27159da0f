#pragma once
// Places the visible children side by side at their preferred sizes and starts a new row when the
// next one does not fit. The default layout of every panel.

#include <vector>

#include "vardun/tavik/components/layout/ALayoutManager.h"

namespace vardun::tavik::components {

class FlowLayout : public ALayoutManager {
public:
    enum Alignment : int { LEFT = 0, CENTER = 1, RIGHT = 2 };

    FlowLayout(int alignment, int hgap, int vgap) : m_alignment(alignment), m_hgap(hgap), m_vgap(vgap) {}
    static std::shared_ptr<FlowLayout> create(int alignment, int hgap, int vgap);

    void layoutContainer(ContainerPtr container) override;
    Dimension minimumLayoutSize(ContainerPtr container) override;
    Dimension preferredLayoutSize(ContainerPtr container) override;
    void removeLayoutComponent(std::shared_ptr<AComponent> component) override;
    /// "FlowLayout [hgap=5,vgap=5,align=center]".
    std::string toString() const override;

    /// Places the visible children [rowStart, rowEnd) in one row; answers the row height.
    virtual int moveComponents(const ContainerPtr& container, Coordinate x, Coordinate y, Coordinate width,
                               Coordinate height, int rowStart, int rowEnd, bool leftToRight, bool useBaseline,
                               const std::vector<int>& ascent, const std::vector<int>& descent);
    virtual int getAlignment() const { return m_alignment; }
    virtual void setAlignment(int alignment) { m_alignment = alignment; }
    virtual Coordinate getHgap() const { return m_hgap; }
    virtual void setHgap(Coordinate hgap) { m_hgap = hgap; }
    virtual Coordinate getVgap() const { return m_vgap; }
    virtual void setVgap(Coordinate vgap) { m_vgap = vgap; }
    virtual void setAlignOnBaseline(bool alignOnBaseline) { m_alignOnBaseline = alignOnBaseline; }
    virtual bool getAlignOnBaseline() const { return m_alignOnBaseline; }

private:
    Dimension layoutSize(const ContainerPtr& container, bool minimum);

    int m_alignment;
    Coordinate m_hgap;
    Coordinate m_vgap;
    bool m_alignOnBaseline = false;
};

}  // namespace vardun::tavik::components
