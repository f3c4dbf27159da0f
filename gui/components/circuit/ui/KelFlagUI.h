#pragma once
// Delegate of the flag: sizes the flag to its target's two flag texts (15 wider than the wider one,
// 33 higher than both together, and higher still where the target's input ports would stand in
// front of the texts), keeps its lower left corner on the target's centre and draws the
// slanted pole, the rule and the texts in "KelFlag.style", never inside the target node's disc.
// Each of the last kFlagPictures looks it showed (its texts, its geometry and the node's disc, at the
// device's scale and fraction of a pixel) is kept as a picture: a step node's flag that goes through
// the same few texts is copied, not drawn, and every paint of a look puts down the same pixels. A
// look not seen before takes its pole from a picture of the pole alone, which stays while only the
// texts change (a figure following a moving value): stroking the pole past the node's disc is most
// of what drawing a flag costs.
// Clicks pass through the flag ("KelCircuidView.inactive"). Window thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/components/circuit/ui/KelComponentUI.h"
#include "vardun/tavik/drawing/DevicePicture.h"
#include "vardun/tavik/svg/style/Style.h"

namespace kel::gui::components {
class KelFlag;
}

namespace kel::gui::components::ui {

class KelFlagUI : public KelComponentUI {
public:
    static std::shared_ptr<KelFlagUI> create()
    {
        auto ui = std::make_shared<KelFlagUI>();
        ui->setSelf(ui);
        return ui;
    }
    ~KelFlagUI() override;

    void draw(const ContextPtr& context, AComponent& component) override;
    void installDefaults(AComponent& component) override;
    void installListeners(AComponent& component) override;

    /// Sizes the flag to its texts and redraws all of it.
    void updateFlagSize();
    /// After a change of the lower text only: sized again; when the size stays, only the lower
    /// line's area (old and new text) is redrawn.
    void updateLowerText(const std::string& oldText);
    void updateFlagLocation();
    /// Where the flag's texts lie, in the flag's coordinates: right of the pole, above its rise.
    vardun::tavik::Rectangle getTextArea(const AComponent& component) const;

    static constexpr std::size_t kFlagPictures = 4;
    /// How many pictures of the flag were drawn (for tests and benches).
    std::uint64_t picturesDrawn() const { return m_pictures.drawn(); }
    /// How many pictures of the pole alone were drawn (for tests).
    std::uint64_t polePicturesDrawn() const { return m_polePictures.drawn(); }

private:
    /// What the flag's drawing depends on besides its style: its size, the font size, the pole,
    /// the texts' rise, the node's disc (none without a node) and the texts.
    struct Look {
        double width = 0, height = 0, fontSize = 0;
        double poleX = 0, poleY = 0, textGap = 0, extraRise = 0;
        bool node = false;
        vardun::tavik::Point2D centre;
        double radius = 0;
        std::string upper, lower;
        bool operator==(const Look& other) const;
    };
    /// What the pole alone depends on besides the style.
    struct PoleLook {
        double width = 0, height = 0, fontSize = 0;
        double poleX = 0, textGap = 0;
        bool node = false;
        vardun::tavik::Point2D centre;
        double radius = 0;
        bool operator==(const PoleLook& other) const;
    };
    /// Draws the look into `context`, in the flag's coordinates.
    void drawLook(const ContextPtr& context, const AComponent& component, const Look& look);

    void connectToTarget(const std::shared_ptr<KelComponent>& target);
    const ContextPtr& measuringContext();
    /// The extent of `text` in the flag's style, measured once per text while it is among the last
    /// kKeptExtents measured (a step node's flag goes through the same few texts again and again).
    vardun::tavik::Rectangle textExtent(const std::string& text);
    /// True when the flag's size (or its pole's rise) changed.
    bool fitToTexts(KelFlag& flag);
    /// Where the lower text's line starts, in the flag's coordinates.
    vardun::tavik::Point2D getLowerTextOrigin() const;

    static constexpr std::size_t kKeptExtents = 16;
    /// Pictures for any flag at any zoom; a larger one is drawn as it stands.
    static constexpr double kMostPixels = 1 << 20;

    ContextPtr m_measuring;
    // The texts measured last and their extents (in m_measuring, which never changes once made),
    // replaced in turn from m_nextExtent on.
    std::vector<std::pair<std::string, vardun::tavik::Rectangle>> m_extents;
    std::size_t m_nextExtent = 0;
    bool m_locationPending = false;
    double m_poleX = 0;
    double m_poleY = 0;
    double m_textGap = 0;
    /// How much longer than m_poleY the pole is, so that the texts clear the target's input ports.
    double m_extraRise = 0;
    vardun::tavik::svg::Style m_style;
    vardun::tavik::DevicePictures<Look> m_pictures{kFlagPictures};  // of looks in m_style
    // Two: a figure's ink (a digit that dips lower than another) can make the flag a pixel taller
    // and back again.
    vardun::tavik::DevicePictures<PoleLook> m_polePictures{2};
    std::weak_ptr<KelFlag> m_flag;
    boost::signals2::scoped_connection m_targetChanges;
    boost::signals2::scoped_connection m_targetRemoving;
};

}  // namespace kel::gui::components::ui
