// The root pane with its content pane and layout, and the UI manager's stores.

#include "ToolkitSupport.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/borders/IBorder.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"
#include "vardun/tavik/components/ui/CachedUIProperty.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicPanelUI.h"
#include "vardun/tavik/geometry/Insets.h"

using namespace toolkit_test;
using vardun::com::ArbitraryType;
using ui::UIManager;

namespace {

// Border with fixed insets that paints nothing, so a layout test sees only the effect of the
// insets. They are turned into a rectangle once, in the constructor, and handed out unchanged for
// any component.
class InsetsBorder : public IBorder {
public:
    explicit InsetsBorder(Insets insets) : m_insets(insets.toRectangle()) {}
    Rectangle getBorderInsets(const AComponent&) const override { return m_insets; }
    bool isBorderOpaque() const override { return false; }
    void paintBorder(const AComponent&, const std::shared_ptr<IDrawContext>&, const Rectangle&) override {}

private:
    Rectangle m_insets;
};

// Delegate that counts its installations in an int owned by the test. It keeps only the pointer,
// so the int must outlive it and must be set before the delegate is installed.
class CountingUI : public ui::AComponentUI {
public:
    explicit CountingUI(int* installs) : m_installs(installs) {}
    void installUI(AComponent&) override { ++*m_installs; }

private:
    int* m_installs;
};

/// A panel subclass that keeps the panel's delegate.
class SubPanel : public Panel {
public:
    static std::shared_ptr<SubPanel> create() { return createComponent<SubPanel>(); }
};

}  // namespace

TEST(RootPane, createBuildsOneBorderLaidContentPaneAndFilesALookAndFeel)
{
    // The counter is static and other tests move it too, so only the difference is compared.
    const auto before = UIManager::changeCount;
    auto root = RootPane::create(nullptr);
    EXPECT_EQ(UIManager::changeCount, before + 1);
    EXPECT_TRUE(UIManager::instance().getLookAndFeel(root));
    EXPECT_EQ(root->getLookAndFeel(), UIManager::instance().getLookAndFeel(root));
    EXPECT_EQ(root->getName(), "RootPane");
    ASSERT_EQ(root->getComponentCount(), 1);
    auto content = root->getContentPane();
    EXPECT_EQ(root->getComponent(0), content);
    EXPECT_EQ(content->getName(), "RootPane conetent pane");
    EXPECT_TRUE(std::dynamic_pointer_cast<BorderLayout>(content->getLayout()));
    EXPECT_EQ(root->getBackgroundColor(), ColorRGBA::getColorByName("aliceblue"));
    // Colour parts run from 0 to 1: a red of 240 out of 255 is about 0.941, compared with a
    // tolerance because of rounding.
    EXPECT_NEAR(root->getBackgroundColor().getRed(), 240 / 255.0, 1e-6);
    EXPECT_EQ(root->getForegroundColor(), ColorRGBA(0, 0, 0, 1));
    EXPECT_TRUE(root->isShowing());
    EXPECT_TRUE(root->isValidateRoot());
    EXPECT_EQ(content->getRootPane(), root);
    // The manager is a singleton, so the entry filed by create would outlive this test if it were
    // not removed.
    UIManager::instance().removeLookAndFeel(root);
}

TEST(RootPane, rootLayoutFillsWithTheContentPaneLessTheInsetsAtTheOrigin)
{
    auto root = RootPane::create(nullptr);
    root->setSize(400, 300);
    root->doLayout();
    EXPECT_EQ(root->getContentPane()->getBounds(), Rectangle(0, 0, 400, 300));
    root->setBorder(std::make_shared<InsetsBorder>(Insets{2, 3, 4, 5}));
    root->doLayout();
    // The insets take 2 + 4 = 6 from the width and 3 + 5 = 8 from the height, so 400 by 300
    // becomes 394 by 292. The pane still starts at 0, 0 and is not shifted by the left and top
    // insets.
    EXPECT_EQ(root->getContentPane()->getBounds(), Rectangle(0, 0, 394, 292));

    root->getContentPane()->setPreferredSize(Dimension(-10, 20));
    root->getContentPane()->setMaximumSize(Dimension(500, 500));
    auto layout = root->getLayout();
    // A negative preferred width counts as 0, leaving the 6 of the insets; the height is 20 + 8 =
    // 28.
    EXPECT_EQ(layout->preferredLayoutSize(root), Dimension(6, 28));
    EXPECT_EQ(layout->maximumLayoutSize(root), Dimension(6, 508));
    EXPECT_EQ(layout->getLayoutAlignmentX(root), 0);
    UIManager::instance().removeLookAndFeel(root);
}

TEST(RootPane, secondContentPaneStaysBesideTheFirstAndEmptyIsRefused)
{
    auto root = RootPane::create(nullptr);
    auto first = root->getContentPane();
    auto second = Panel::create();
    root->setContentPane(second);
    // Setting a new content pane adds it without removing the old one, so the root now has two
    // children. Layout sizes only the current pane, and the first keeps its empty bounds because
    // no layout ran before the change.
    EXPECT_EQ(root->getComponentCount(), 2);
    root->setSize(50, 40);
    root->doLayout();
    EXPECT_EQ(second->getBounds(), Rectangle(0, 0, 50, 40));
    EXPECT_EQ(first->getBounds(), Rectangle(0, 0, 0, 0));
    try {
        // The null is refused before anything is stored, so the getter below still returns the
        // second pane.
        root->setContentPane(nullptr);
        FAIL() << "no exception";
    } catch (const vardun::com::exceptions::IllegalArgumentException& e) {
        EXPECT_STREQ(e.what(), "contentPane cannot be set to null.");
        EXPECT_EQ(e.getSourceFile(), "vardun/tavik/components/RootPane");
    }
    EXPECT_EQ(root->getContentPane(), second);
    UIManager::instance().removeLookAndFeel(root);
}

TEST(RootPane, setSurfaceFiresOnceWithThePreviousSurfaceAndDrawContextWorksWithoutOne)
{
    auto root = RootPane::create(nullptr);
    // No surface has been set yet, but the context must still be able to measure text, since sizes
    // may be needed before there is anything to draw on.
    auto context = root->getDrawContext();
    ASSERT_TRUE(context);
    context->setFont(Font("Liberation Sans", 12));
    EXPECT_GT(context->textExtents("measure").getWidth(), 0);

    std::vector<std::pair<ISurface::Ptr, ISurface::Ptr>> changes;
    // Records the old and new surface. Changes to other properties are passed over by name, and a
    // pair is kept only when getValues reports that it could fill it.
    root->addPropertyChangeListener([&changes](void*, const vardun::com::events::PropertyChanged& e) {
        std::pair<ISurface::Ptr, ISurface::Ptr> values;
        if (e.getName() == "surface" && e.getValues(values))
            changes.push_back(values);
    });
    auto image = makeImage(20, 10);
    root->setSurface(image.surface);
    // An assertion that stops the test, because the lines below index the first entry.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, nullptr);
    EXPECT_EQ(changes[0].second, image.surface);

    // A child's draw context is the root's, moved to the child and clipped to it.
    root->setSize(20, 10);
    // Gives the content pane its 20 by 10 bounds before the child is added, so this pass cannot
    // replace the child's bounds, which are set by hand.
    root->validate();
    auto child = TestComponent::create();
    root->getContentPane()->add(child);
    child->setBounds(5, 2, 4, 4);
    auto childContext = child->getDrawContext();
    childContext->setFillColor(ColorRGBA(1, 0, 0, 1));
    // In the child's coordinates this covers the whole surface: moved by 5, 2 it becomes 0, 0, 20,
    // 10. The clip leaves only x 5 to 8 and y 2 to 5, so pixel 6, 3 is opaque and pixel 1, 1 keeps
    // an alpha of 0.
    childContext->rect(Rectangle(-5, -2, 20, 10));
    childContext->fill();
    EXPECT_EQ(pixelAt(image.surface, 6, 3)[3], 255);
    EXPECT_EQ(pixelAt(image.surface, 1, 1)[3], 0);
    UIManager::instance().removeLookAndFeel(root);
}

TEST(RootPane, componentsAddedBelowTakeTheirDelegateFromTheRootPanesLookAndFeel)
{
    auto root = RootPane::create(nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::basic::BasicPanelUI>(root->getContentPane()->getUI()));
    auto sub = SubPanel::create();
    // The panel was created outside any tree; adding it below the root is what lets it reach the
    // root's look and feel.
    root->getContentPane()->add(sub);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::basic::BasicPanelUI>(sub->getUI()));
    EXPECT_NE(sub->getUI(), root->getContentPane()->getUI());  // each component its own delegate
    EXPECT_EQ(root->getUI(), nullptr);
    UIManager::instance().removeLookAndFeel(root);
}

// ---- UI manager ----------------------------------------------------------------------------------

TEST(UIManager, propertiesAreStoredWithoutTouchingTheChangeCounter)
{
    auto& manager = UIManager::instance();
    // Relies on this key not being stored by any test in the process, as the manager is shared.
    EXPECT_FALSE(manager.getProperty("Test.never"));
    const auto before = UIManager::changeCount;
    const auto first = ArbitraryType::create(1);
    const auto second = ArbitraryType::create(2);
    manager.putProperty("Test.value", first);
    EXPECT_EQ(manager.getProperty("Test.value"), first);
    manager.putProperty("Test.value", second);
    int value = 0;
    // This overload copies the value into the int and returns whether it succeeded; the 2 shows
    // that the second put replaced the first.
    EXPECT_TRUE(manager.getProperty("Test.value", value));
    EXPECT_EQ(value, 2);
    // Storing a property leaves the counter alone, which is why cached readers don't notice it by
    // themselves.
    EXPECT_EQ(UIManager::changeCount, before);
}

TEST(UIManager, lookAndFeelIsFiledPerRootAndReleasedOnRemoval)
{
    auto& manager = UIManager::instance();
    int installs = 0;
    class Counting : public ui::ALookAndFeel {
    public:
        void install() override {}
    };
    auto first = std::make_shared<Counting>();
    auto second = std::make_shared<Counting>();
    class CreatingComponent : public TestComponent {
    public:
        int* installs = nullptr;
        // Returns a new counting delegate on each call, so the count shows how often a look and
        // feel was applied to the component.
        UIPtr createUI(const LookAndFeelPtr&) override { return std::make_shared<CountingUI>(installs); }
    };
    auto root = AComponent::createComponent<CreatingComponent>();
    root->installs = &installs;
    // Watches the component without keeping it alive, to show at the end whether anything still
    // holds it.
    std::weak_ptr<AComponent> watch = root;

    const auto before = UIManager::changeCount;
    manager.installLookAndFeel(root, first);
    // A second install for the same root replaces the first entry. The delegate is created and
    // installed again, giving two installs and two steps of the counter.
    manager.installLookAndFeel(root, second);
    EXPECT_EQ(manager.getLookAndFeel(root), second);
    EXPECT_EQ(installs, 2);
    EXPECT_EQ(UIManager::changeCount, before + 2);

    // Removing a component that was never filed is accepted without an error.
    manager.removeLookAndFeel(TestComponent::create());
    manager.removeLookAndFeel(root);
    EXPECT_EQ(manager.getLookAndFeel(root), nullptr);
    // Drops the test's own reference. The component can expire only if the manager let go of it on
    // removal.
    root.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(UIManager, cachedReaderSeesANewValueAfterTheCounterMoves)
{
    ui::CachedUIProperty<int> reader("Test.cached");
    UIManager::instance().putProperty("Test.cached", ArbitraryType::create(1));
    EXPECT_EQ(reader.get(-1), 1);
    UIManager::instance().putProperty("Test.cached", ArbitraryType::create(2));
    // The reader still returns 1 because it rereads only when the counter has moved, and the
    // second put did not move it. The -1 is the fallback and is not used here, since a value is
    // stored.
    EXPECT_EQ(reader.get(-1), 1);
    // Creating a root pane installs a look and feel, which moves the counter by one, so the next
    // get fetches the 2.
    auto root = RootPane::create(nullptr);
    EXPECT_EQ(reader.get(-1), 2);
    UIManager::instance().removeLookAndFeel(root);
}
