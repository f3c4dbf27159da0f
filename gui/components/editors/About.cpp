/*
 * Fills a small unframed window with a logo, lines of text about the build and its libraries, and
 * a tiled background kept moving by a timer. Look and feel, size and window flags are settled
 * before the content is built. The content sits in one panel, the content pane's first child, and
 * the animation step relies on that place to find the pattern it transforms. The timer and the
 * click listener hold the window only weakly; a click closes it, and its destructor stops the
 * timer.
 */
#include "gui/components/editors/About.h"

#include <boost/version.hpp>
#include <cairo.h>
#include <lua.hpp>
#include <sqlite3.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "com/Version.h"
#include "vardun/tavik/components/ComponentWrapper.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"
#include "vardun/tavik/components/windows/WindowFlags.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/resources/IResourceManager.h"
#include "vardun/tavik/svg/graphicElements/content/Image.h"

#ifndef CORVANE_WEB_DOMAIN
#define CORVANE_WEB_DOMAIN "corvane.invalid"
#endif

namespace kel::gui::components {

namespace tc = vardun::tavik::components;
using vardun::tavik::Dimension;
using vardun::tavik::svg::units::Unit;

namespace {

/// A line of the About window: transparent, centred, a little more room than its text needs. The
/// room is kept small so that all nine lines fit under the logo (a label's own preferred size
/// leaves so much that the last lines fell off the window's bottom).
class AboutLabel : public tc::Label {
public:
    static constexpr double kRoomX = 10;
    static constexpr double kRoomY = 8;

    static std::shared_ptr<AboutLabel> create() { return createComponent<AboutLabel>(); }
    Dimension getPreferredSize() override
    {
        // Starts from the minimum size, so a text of 80 by 14 asks for 90 by 22.
        const auto size = Label::getMinimumSize();
        return Dimension(size.width + kRoomX, size.height + kRoomY);
    }

protected:
    friend class tc::AComponent;
    AboutLabel()
    {
        setOpaque(false);
        setAlignmentX(0.5);
        setAlignmentY(0.5);
    }
};

const vardun::tavik::ColorRGBA kTextColor(0.11, 0.15, 0.2, 1);

vardun::math::Matrix product(const vardun::math::Matrix& a, const vardun::math::Matrix& b)
{
    // uBLAS returns an unevaluated expression that refers to its operands; converting it to a
    // Matrix here lets calls be nested.
    return boost::numeric::ublas::prod(a, b);
}

}  // namespace

About::Ptr About::create(const tc::Window::Ptr& parent)
{
    return finishCreate(Ptr(new About(parent)));
}

About::About(const tc::Window::Ptr& parent) : Window(parent, 0) {}

About::~About()
{
    // The timer exists only when a background image was found.
    if (m_timer)
        m_timer->stop();
}

void About::postConstructor()
{
    Window::postConstructor();
    auto lookAndFeel = std::make_shared<tc::ui::basic::BasicLookAndFeel>();
    lookAndFeel->install();
    tc::ui::UIManager::instance().installLookAndFeel(getRootPane(), lookAndFeel);
    setWindowSize(Dimension(kWidth, kHeight));
    auto impl = getWindowImpl();
    impl->setFlag(tc::WindowFlags::WND_ALWAYS_ON_TOP, true);
    impl->setFlag(tc::WindowFlags::WND_FRAMED, false);
    impl->setFlag(tc::WindowFlags::WND_RESIZEABLE, false);
    createContent();
}

void About::createContent()
{
    auto panel = tc::Panel::create();
    auto* resources = vardun::tavik::getResourceManager();
    // Both images are optional: without the logo its row is left out, without the background there
    // is no pattern and no timer, and the text lines appear either way.
    const auto logo = resources != nullptr ? resources->getImage("About.logo", Dimension(130, 130)) : nullptr;
    const auto background = resources != nullptr ? resources->getImage("About.bg", Dimension(0, 0)) : nullptr;

    if (logo) {
        auto wrapper = tc::ComponentWrapper<vardun::tavik::svg::graphicElements::Image>::create();
        // The listener that closes the window sits on the panel, so the logo, like the text lines
        // below, takes no events itself.
        wrapper->disableEvents(wrapper->getEventMask());
        wrapper->setDrawsInOwnCoordinates(true);
        // The logo at its own size (never stretched to a square), centred in a row of its own with
        // a margin above and below.
        const Dimension logoSize = logoSizeIn(logo->getSize(), Dimension(kWidth - 2 * kLogoMargin, kLogoMaxHeight));
        const Dimension row(kWidth - 2 * kLogoMargin, logoSize.height + 2 * kLogoMargin);
        auto& image = *wrapper->getElement();
        // Half of the spare width goes to the left: in a row 300 wide, a logo 100 wide starts at
        // 100.
        image.x = Unit((row.width - logoSize.width) / 2, Unit::PIXEL);
        image.y = Unit(kLogoMargin, Unit::PIXEL);
        image.width = Unit(logoSize.width, Unit::PIXEL);
        image.height = Unit(logoSize.height, Unit::PIXEL);
        image.setSurface(logo);
        wrapper->setSize(row);
        wrapper->setPreferredSize(row);
        panel->add(wrapper);
    }
    if (background) {
        auto pattern = vardun::tavik::getTavikFactory()->createSurfacePattern(background);
        // The tile has to repeat, since the animation shifts the pattern further and further from
        // its starting place.
        pattern->setExtend(vardun::tavik::IPattern::Extend::REPEAT);
        panel->setBackground(pattern);
        m_timer = tc::ToolkitTimerType::create(kAnimationMs);
        m_timer->setRepetitions(-1);
        // The window owns the timer and the timer owns this listener. A strong pointer here would
        // close that ring, and the destructor that stops the timer would never run.
        const std::weak_ptr<About> self = std::dynamic_pointer_cast<About>(AComponent::getPtr());
        m_timer->addEventListener([self](void*, const tc::TimerEvent&) {
            if (auto window = self.lock())
                window->animate();
        });
        m_timer->start();
    }
    std::vector<std::string> lines;
    getTextLines(lines);
    for (const auto& line : lines) {
        auto label = AboutLabel::create();
        // Dark on the light tiles: white lines vanished into them.
        label->setForegroundColor(kTextColor);
        label->disableEvents(label->getEventMask());
        label->setFont(vardun::tavik::Font("arial", 12, vardun::tavik::Font::Slant::NORMAL, vardun::tavik::Font::Weight::BOLD));
        label->setText(line);
        panel->add(label);
    }
    getContentPane()->add(panel);
    const std::weak_ptr<About> self = std::dynamic_pointer_cast<About>(AComponent::getPtr());
    panel->addMouseListener([self](void*, const tc::events::MouseEvent& event) {
        if (event.getType() != tc::events::TAVIK_MOUSE_CLICKED)
            return;
        if (auto window = self.lock())
            window->close();
    });
}

// Fits an image into the room with its proportions kept, and never enlarges it.
Dimension About::logoSizeIn(const vardun::tavik::Rectangle& image, const Dimension& room)
{
    const double width = image.getWidth();
    const double height = image.getHeight();
    // Written as negated comparisons so that a NaN is turned away along with zero and negative
    // sizes.
    if (!(width > 0) || !(height > 0) || !(room.width > 0) || !(room.height > 0))
        return Dimension(0, 0);
    // The tighter side decides: 400 by 200 in a room of 200 by 150 gives ratios of 0.5 and 0.75,
    // so the result is 200 by 100. The 1.0 leaves a smaller image at its own size.
    const double scale = std::min({1.0, room.width / width, room.height / height});
    return Dimension(width * scale, height * scale);
}

void About::getTextLines(std::vector<std::string>& lines) const
{
    // Whatever the caller's list held before is dropped, not appended to.
    lines.clear();
    lines.push_back(buildVersionString());
    lines.push_back(std::string("http://www.") + CORVANE_WEB_DOMAIN + "/");
    lines.push_back("the Corvane developers");
    lines.push_back("external libs:");
    // The macro packs major, minor and patch into one number, and the patch digits are left out:
    // 203405 would read "2.34".
    lines.push_back("boost-" + std::to_string(BOOST_VERSION / 100000) + "." + std::to_string(BOOST_VERSION / 100 % 1000));
    lines.push_back(std::string("cairo-") + CAIRO_VERSION_STRING);
    lines.push_back(std::string("sqlite-") + SQLITE_VERSION);
    lines.push_back("tinyxml-" + std::to_string(TIXML_MAJOR_VERSION) + "." + std::to_string(TIXML_MINOR_VERSION) + "." +
                    std::to_string(TIXML_PATCH_VERSION));
    // Lua's macro already contains the library's name, so no prefix is added.
    lines.push_back(LUA_VERSION);
}

// Gives the pattern's matrix for a time in milliseconds. It depends on nothing but that time, so
// the same t yields the same picture.
vardun::math::Matrix About::patternTransform(double t)
{
    auto translate = vardun::math::identity3();
    // The drift is steady and unbounded: after 1000 ms it is 10 along both axes.
    translate(0, 2) = 0.01 * t;
    translate(1, 2) = 0.01 * t;
    // A very slow swing between -1 and 1, which first reaches 1 after about 524,000 ms.
    const double s = std::sin(0.000003 * t);
    auto scale = vardun::math::identity3();
    scale(0, 0) = s;
    scale(1, 1) = s;
    // The sine is taken as degrees and converted to radians, so the tilt stays within one degree
    // either way; it first peaks at about 35,000 ms.
    const double r = std::sin(0.000045 * t) * std::numbers::pi / 180.0;
    auto rotate = vardun::math::identity3();
    rotate(0, 0) = std::cos(r);
    rotate(0, 1) = -std::sin(r);
    rotate(1, 0) = std::sin(r);
    rotate(1, 1) = std::cos(r);
    // Applied to a column vector, the rightmost factor acts first: rotate, then scale, then shift.
    // The shift is therefore not shrunk by the scale.
    return product(product(translate, scale), rotate);
}

void About::animate()
{
    auto content = getContentPane();
    if (!content || content->getComponentCount() == 0)
        return;
    // Time is read from the stopwatch and not counted in ticks, so a late tick makes the motion
    // coarser but not slower. 2,500,000 ns become 2.5 ms.
    const double t = double(m_stopwatch.elapsedNanoseconds()) / 1'000'000.0;
    auto panel = content->getComponent(0);
    auto pattern = panel ? panel->getBackground() : nullptr;
    if (!pattern)
        return;
    // The matrix is changed on the pattern the panel already holds; no new background is set, so
    // the redraw has to be asked for.
    pattern->setMatrix(patternTransform(t));
    panel->redraw();
}

}  // namespace kel::gui::components
