// The circuit component base: flag texts, centre, delegate look-up and its record in the state.

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "ComponentSupport.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/RectangleArchive.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"

using corvane::test::PropertyLog;
using kel::gui::ViewObject;
using kel::gui::components::KelComponent;
using vardun::tavik::Rectangle;
using vardun::tavik::components::AComponent;

namespace {

// Also what a NaN coordinate reads back as, see NotSetValuesSurviveTheRoundTrip.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Components come from createComponent and not from a plain constructor call, because it also runs
// postConstructor, which fills in the upper flag text and drops the layout.
std::shared_ptr<KelComponent> makeComponent()
{
    return AComponent::createComponent<KelComponent>();
}

std::string save(const std::shared_ptr<ViewObject>& view)
{
    std::ostringstream text;
    {
        // The archive must be destroyed before the text is read: its destructor writes the closing
        // line break, which OlderVersionsReadWhatTheyHold relies on when it cuts the end of the
        // record.
        boost::archive::text_oarchive archive(text);
        // The object is written through a pointer to its base, so the archive has to know the
        // concrete class. load() must register the same classes in the same order, as the ids in
        // the text follow from that order.
        archive.register_type<KelComponent>();
        archive << view;
    }
    return text.str();
}

std::shared_ptr<ViewObject> load(const std::string& text)
{
    std::istringstream in(text);
    boost::archive::text_iarchive archive(in);
    archive.register_type<KelComponent>();
    std::shared_ptr<ViewObject> view;
    archive >> view;
    return view;
}

// Files no delegates of its own, so a look-up finds nothing until a test registers a class.
class FiledLookAndFeel : public vardun::tavik::components::ui::ALookAndFeel {
public:
    void install() override {}
};

}  // namespace

TEST(KelComponent, SetNameFiresNameThenUpperFlagTextAndKeepsBothEqual)
{
    auto component = makeComponent();
    component->setName("Volume");
    // Attached after the first name, so the log starts with the change from "Volume" to "Pan 2".
    PropertyLog<std::string> log(component);

    component->setName("Pan 2");

    // The order counts: a listener of the name event runs before the upper flag text's event is
    // sent.
    EXPECT_EQ(log.names(), (std::vector<std::string>{AComponent::kName, KelComponent::kUpperFlagText}));
    EXPECT_EQ(log.named(KelComponent::kUpperFlagText),
              (std::vector<PropertyLog<std::string>::Event>{{KelComponent::kUpperFlagText, "Volume", "Pan 2"}}));
    EXPECT_EQ(component->getName(), "Pan 2");
    EXPECT_EQ(component->getUpperFlagText(), "Pan 2");
    EXPECT_EQ(component->getViewName(), "Pan 2");
}

TEST(KelComponent, FlagTextSettersFireOnEveryCallEvenWithoutChange)
{
    auto component = makeComponent();
    PropertyLog<std::string> log(component);

    component->setUpperFlagText("up");
    component->setUpperFlagText("up");
    component->setLowerFlagText("down");
    component->setLowerFlagText("down");

    using Event = std::tuple<std::string, std::string, std::string>;
    // The second event of each pair has equal old and new values, so a listener can't take an
    // event as proof of a change.
    EXPECT_EQ(log.named(KelComponent::kUpperFlagText),
              (std::vector<Event>{{KelComponent::kUpperFlagText, "", "up"}, {KelComponent::kUpperFlagText, "up", "up"}}));
    EXPECT_EQ(log.named(KelComponent::kLowerFlagText),
              (std::vector<Event>{{KelComponent::kLowerFlagText, "", "down"},
                                  {KelComponent::kLowerFlagText, "down", "down"}}));
    EXPECT_EQ(component->getLowerFlagText(), "down");
}

// A subclass that names itself in its constructor, as the concrete kinds do, without going through
// KelComponent::setName (which would set the upper flag text too).
class NamedBeforePostConstruct : public KelComponent {
protected:
    // createComponent builds the object and needs access to the protected constructor.
    friend class vardun::tavik::components::AComponent;
    // Leaves the upper flag text empty, which is the case postConstructor has to fill.
    NamedBeforePostConstruct() { AContainer::setName("Volume"); }
};

TEST(KelComponent, PostConstructTakesTheNameAsEmptyUpperFlagTextAndDropsTheLayout)
{
    auto named = AComponent::createComponent<NamedBeforePostConstruct>();
    EXPECT_EQ(named->getUpperFlagText(), "Volume");
    EXPECT_EQ(named->getLayout(), nullptr);

    named->setUpperFlagText("kept");
    // Run a second time, now with a text already there: only an empty upper flag text is replaced
    // by the name.
    named->postConstructor();
    EXPECT_EQ(named->getUpperFlagText(), "kept");
}

TEST(KelComponent, CentreIsHalfTheSizeInOwnCoordinates)
{
    auto component = makeComponent();
    EXPECT_EQ(component->getCenter(), vardun::tavik::Point2D(0, 0));
    component->setBounds(Rectangle(100, 200, 40, 20));
    // The location (100, 200) plays no part: 40 / 2 = 20 and 20 / 2 = 10. Code that needs the
    // centre in the parent's coordinates has to add the location itself.
    EXPECT_EQ(component->getCenter(), vardun::tavik::Point2D(20, 10));
}

TEST(KelComponent, CreateUIAsksForTheDelegateFiledForExactlyItsClass)
{
    auto lookAndFeel = std::make_shared<FiledLookAndFeel>();
    auto component = makeComponent();
    // A class with nothing filed for it gives a null delegate, and so does a null look and feel;
    // neither throws.
    EXPECT_EQ(component->createUI(lookAndFeel), nullptr);
    EXPECT_EQ(component->createUI(nullptr), nullptr);

    // The same component finds the delegate filed after its earlier, failed look-up, so that
    // failure must not be remembered.
    lookAndFeel->registerComponentUI<KelComponent, vardun::tavik::components::ui::AComponentUI>();
    EXPECT_NE(component->createUI(lookAndFeel), nullptr);
}

TEST(KelComponent, OnRemovingReachesListenersWithTheComponentAsSender)
{
    auto component = makeComponent();
    void* sender = nullptr;
    int calls = 0;
    component->addRemovingListener([&](void* s, const kel::gui::components::OnRemoving& event) {
        sender = s;
        ++calls;
        // The null view given to fireRemoving arrives unchanged, so listeners must cope with an
        // event that names no view.
        EXPECT_EQ(event.view, nullptr);
    });
    component->fireRemoving(nullptr);
    EXPECT_EQ(calls, 1);
    // The sender is an untyped address, so it has to be that of the KelComponent itself for a
    // listener to cast it back.
    EXPECT_EQ(sender, static_cast<void*>(component.get()));
}

// ---- record in the state -----------------------------------------------------------------------

TEST(KelComponentRecord, RoundTripRestoresTextsBoundsVisibilityAndSelfPointer)
{
    auto component = makeComponent();
    component->setName("Pan 2");
    // Differs from the name on purpose: with equal texts the check after loading could not tell
    // which of the two won.
    component->setUpperFlagText("stale upper text");
    component->setLowerFlagText("-3.0 dB");
    component->setTypeName("kel.gui.io.Output");
    // A fraction and a negative coordinate, so rounding or a lost sign in the record would show.
    component->setBounds(Rectangle(10.5, -20, 30, 40));
    component->setVisible(false);

    auto loaded = std::dynamic_pointer_cast<KelComponent>(load(save(component)));

    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getName(), "Pan 2");
    // The name is applied through setName, so the stored upper text gives way to it.
    EXPECT_EQ(loaded->getUpperFlagText(), "Pan 2");
    EXPECT_EQ(loaded->getLowerFlagText(), "-3.0 dB");
    EXPECT_EQ(loaded->getTypeName(), "kel.gui.io.Output");
    EXPECT_EQ(loaded->getBounds(), Rectangle(10.5, -20, 30, 40));
    EXPECT_FALSE(loaded->isVisible());
    // The archive made this object, not makeComponent(), and its self pointer must still equal the
    // pointer handed out.
    EXPECT_EQ(loaded->getPtr(), std::static_pointer_cast<AComponent>(loaded));
    EXPECT_EQ(loaded->getLayout(), nullptr);
}

TEST(KelComponentRecord, NotSetValuesSurviveTheRoundTrip)
{
    struct Case {
        Rectangle stored;
        Rectangle expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Infinities keep their sign, and a NaN reads back as positive infinity while its finite
    // neighbours stay: (NaN, 1, 2, 3) becomes (infinity, 1, 2, 3). An all-zero rectangle stays
    // zero and is not mistaken for one that was never set. NaN could not be expected here anyway,
    // as it never equals itself.
    const std::vector<Case> cases = {
        {Rectangle(), Rectangle()},
        {Rectangle(kInf, 5, kInf, 7), Rectangle(kInf, 5, kInf, 7)},
        {Rectangle(nan, 1, 2, 3), Rectangle(kInf, 1, 2, 3)},
        {Rectangle(-kInf, 0, 0, 0), Rectangle(-kInf, 0, 0, 0)},
        {Rectangle(0, 0, 0, 0), Rectangle(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        auto component = makeComponent();
        component->setBounds(c.stored);
        auto loaded = std::dynamic_pointer_cast<KelComponent>(load(save(component)));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->getBounds(), c.expected) << c.stored;
    }
}

TEST(KelComponentRecord, RectangleIsWrittenAsOriginXOriginYWidthHeight)
{
    std::ostringstream text;
    {
        // Without this flag the text would start with the archive's signature, a word on which
        // std::stod below throws.
        boost::archive::text_oarchive archive(text, boost::archive::no_header);
        const Rectangle rectangle(10, 20, 30, 40);
        archive << rectangle;
    }
    // After the class record (tracking level and version) come the four numbers.
    std::istringstream fields(text.str());
    std::vector<double> numbers;
    for (std::string word; fields >> word;)
        numbers.push_back(std::stod(word));
    // Only the last four numbers are compared, so the class information in front may vary in
    // length. The check keeps end() - 4 inside the vector.
    ASSERT_GE(numbers.size(), 4u);
    EXPECT_EQ(std::vector<double>(numbers.end() - 4, numbers.end()), (std::vector<double>{10, 20, 30, 40}));
}

// Older writers: class version 0 had no type name and no visible flag, version 1 no visible flag.
// The record of a component written now is turned into such a record by changing the class version
// in its class information (the last number of the archive's first line) and dropping the fields.
TEST(KelComponentRecord, OlderVersionsReadWhatTheyHold)
{
    auto component = makeComponent();
    component->setName("Old");
    component->setTypeName("kel.type");
    component->setBounds(Rectangle(1, 2, 3, 4));
    // Hidden on purpose: a record without the flag must load as visible, which differs from what
    // was saved.
    component->setVisible(false);
    const std::string current = save(component);
    const std::size_t lineEnd = current.find('\n');
    // Makes sure the character before the first line break is the class version, 2, as a single
    // digit. The edits below overwrite just that character.
    ASSERT_EQ(current.substr(lineEnd - 3, 4), "1 2\n") << current;
    ASSERT_EQ(current.substr(current.size() - 3), " 0\n") << current;  // the visible flag, false
    // A text archive writes a string as its length and then its characters, so "kel.type" appears
    // as 8 and the text. The leading space belongs to the match, so that erasing it leaves one
    // separator between the neighbouring fields.
    const std::size_t typeName = current.find(" 8 kel.type");
    ASSERT_NE(typeName, std::string::npos);

    // Cuts the space, the flag and the line break, then puts the line break back.
    std::string version1 = current.substr(0, current.size() - 3) + "\n";
    version1[lineEnd - 1] = '1';
    auto loaded1 = std::dynamic_pointer_cast<KelComponent>(load(version1));
    ASSERT_NE(loaded1, nullptr);
    EXPECT_EQ(loaded1->getTypeName(), "kel.type");
    EXPECT_EQ(loaded1->getBounds(), Rectangle(1, 2, 3, 4));
    EXPECT_TRUE(loaded1->isVisible());

    // Built on the version 1 text, so the visible flag is already gone.
    std::string version0 = version1;
    version0[lineEnd - 1] = '0';
    // The position found in the current text still holds: version 1 differs from it only in one
    // digit replaced in place and in its cut end.
    version0.erase(typeName, std::string(" 8 kel.type").size());
    auto loaded0 = std::dynamic_pointer_cast<KelComponent>(load(version0));
    ASSERT_NE(loaded0, nullptr);
    EXPECT_EQ(loaded0->getName(), "Old");
    // A type name the record doesn't hold stays empty, while the bounds after it must still be
    // read from the right place.
    EXPECT_EQ(loaded0->getTypeName(), "");
    EXPECT_EQ(loaded0->getBounds(), Rectangle(1, 2, 3, 4));
    EXPECT_TRUE(loaded0->isVisible());
}
