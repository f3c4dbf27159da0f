#pragma once
// The style element: its text is a style sheet, applied to the document's scene graph when the
// document root initialises its objects (so it also styles the elements before it).

#include "vardun/tavik/svg/SvgObject.h"

namespace vardun::tavik::svg {

class SvgStyle : public SvgObject {
public:
    static std::shared_ptr<SvgStyle> create(SvgRoot* root)
    {
        return createJoined(std::shared_ptr<SvgStyle>(new SvgStyle()), root);
    }

    void init() override;
    /// Only stores the graph: a style element has no vertex of its own.
    void setRelatedSceneGraph(const SceneGraphPtr& sceneGraph) override { m_sheetGraph = sceneGraph; }
    void setXmlText(const std::string& text) override { m_styleText = text; }
    graphicElements::GraphicElement::Ptr getGraphicElement() override { return nullptr; }

    const std::string& getStyleText() const { return m_styleText; }

private:
    SvgStyle() = default;

    std::string m_styleText;
    SceneGraphPtr m_sheetGraph;
};

}  // namespace vardun::tavik::svg
