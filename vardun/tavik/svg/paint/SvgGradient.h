#pragma once
// The common part of the gradient elements: the colour stops, copied from the stop children as they
// join, in document order. A gradient has no graphic element; it is found by id and makes a new
// paint for every element that refers to it.

#include "vardun/tavik/drawing/IGradient.h"
#include "vardun/tavik/svg/paint/SvgPatternBase.h"

namespace vardun::tavik::svg {

class SvgColorStop;

class SvgGradient : public SvgPatternBase {
public:
    graphicElements::GraphicElement::Ptr getGraphicElement() override { return nullptr; }
    /// Stop children are collected; any other child is ignored.
    void addChild(const SvgObject::Ptr& child) override;
    /// Appends a copy of the stop's colour and offset as they are now.
    void addStop(const std::shared_ptr<SvgColorStop>& stop);
    const IGradient::ColorStops& getColorStops() const { return m_colorStops; }

protected:
    SvgGradient() = default;

private:
    IGradient::ColorStops m_colorStops;
};

}  // namespace vardun::tavik::svg
