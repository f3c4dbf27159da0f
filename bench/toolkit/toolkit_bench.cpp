// Toolkit core: laying out and painting a tree of 1,000 components; routing 10,000 mouse moves.

#include <benchmark/benchmark.h>

#include "vardun/tavik/components/events/MouseEventCreator.h"
#include "vardun/tavik/components/layout/FlowLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/windows/IRedrawManager.h"
#include "vardun/tavik/drawing/ITavikFactory.h"

using namespace vardun::tavik;
using namespace vardun::tavik::components;

namespace {

class Leaf : public AComponent {
public:
    static std::shared_ptr<Leaf> create() { return createComponent<Leaf>(); }
    void drawComponent(const ContextPtr& context) override
    {
        // Sets no colour itself, so the fill takes whatever the context carries at that moment.
        // The rectangle starts at 0, 0 and relies on the context being in the leaf's own
        // coordinates.
        context->rect(Rectangle(0, 0, getWidth(), getHeight()));
        context->fill();
    }
};

/// Stands in for a window's redraw manager so that components draw.
class NullRedrawManager : public IRedrawManager {
public:
    // Requests are dropped, so nothing is laid out or painted on their account; the benchmark has
    // to call validate() and draw() itself.
    void addDirtyRegion(const std::shared_ptr<AComponent>&, const Rectangle&) override {}
    void addInvalidComponent(const std::shared_ptr<AComponent>&) override {}
    void removeInvalidComponent(const std::shared_ptr<AContainer>&) override {}
    void draw(const std::shared_ptr<AComponent>&, const std::shared_ptr<AComponent>&,
              const std::shared_ptr<IDrawContext>&, const Rectangle&) override
    {
    }
};

/// 40 panels of 24 leaves (1,000 components in all, with the root).
std::shared_ptr<Panel> buildTree()
{
    auto root = Panel::create();
    root->setLayout(FlowLayout::create(FlowLayout::LEFT, 2, 2));
    // No window sizes this root, so its size is set by hand. It equals the image and the range of
    // the mouse positions used below.
    root->setSize(1000, 800);
    for (int p = 0; p < 40; ++p) {
        auto panel = Panel::create();
        panel->setLayout(FlowLayout::create(FlowLayout::LEFT, 1, 1));
        panel->setPreferredSize(Dimension(120, 90));
        root->add(panel);
        for (int l = 0; l < 24; ++l) {
            auto leaf = Leaf::create();
            leaf->setPreferredSize(Dimension(18, 12));
            // The red part runs from 0 to 0.9 and starts over after ten leaves: leaf 13 gets 0.3.
            leaf->setBackgroundColor(ColorRGBA(0.1 * (l % 10), 0.2, 0.3, 1));
            panel->add(leaf);
        }
    }
    root->setBackgroundColor(ColorRGBA(1, 1, 1, 1));
    return root;
}

void BM_LayoutAndPaintThousandComponents(benchmark::State& state)
{
    const auto manager = std::make_shared<NullRedrawManager>();
    // The lambda holds its own shared pointer, so the manager lives as long as the resolver is
    // installed, and every component is given the same one.
    IRedrawManager::setResolver([manager](const AComponent&) { return manager; });
    auto root = buildTree();
    auto surface = getTavikFactory()->createImageSurface(1000, 800);
    auto context = getTavikFactory()->createContext(surface);
    for (auto _ : state) {
        // Marks the tree invalid again so that validate() has the layout to do in each pass, not
        // just in the first.
        root->invalidateTree();
        root->validate();
        root->draw(context);
    }
    benchmark::DoNotOptimize(root->getComponentCount());
    // The resolver is process-wide; left in place it would also serve the benchmarks that run
    // after this one.
    IRedrawManager::setResolver({});
}
BENCHMARK(BM_LayoutAndPaintThousandComponents)->Unit(benchmark::kMillisecond);

void BM_RouteTenThousandMouseMoves(benchmark::State& state)
{
    auto root = buildTree();
    // Routing needs the components' bounds, so the layout is done once, ahead of the timed loop.
    root->validate();
    auto creator = events::MouseEventCreator::create();
    creator->setRoot(root);
    for (auto _ : state) {
        // The moves jump about inside the 1000 x 800 root: i = 150 gives x = 1050 % 1000 = 50 and
        // y = 1950 % 800 = 350. The positions repeat after 4,000 moves.
        for (int i = 0; i < 10000; ++i)
            creator->createMoveEvent((i * 7) % 1000, (i * 13) % 800);
    }
}
BENCHMARK(BM_RouteTenThousandMouseMoves)->Unit(benchmark::kMillisecond);

}  // namespace
