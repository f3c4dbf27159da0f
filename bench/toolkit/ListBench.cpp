// Lists and scroll panes: painting every cell of a 10,000-item list on an image, recomputing the
// layout state with 1,000 measured heights, one wheel step of a scroll pane (bar, viewport, sync back
// and layout), selection operations near index 100,000, and a column browser's updateLists and
// setSelectionPath over five levels of 200 entries.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "vardun/tavik/cairo/CairoDrawContext.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/lists/List.h"
#include "vardun/tavik/components/lists/TextColumnBrowser.h"
#include "vardun/tavik/components/scrolling/ScrollPane.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicListUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"

using namespace vardun::tavik;
using namespace vardun::tavik::components;

namespace {

using TextList = List<std::string>;
using ListUI = ui::basic::BasicListUI<TextList>;

std::shared_ptr<ui::basic::BasicLookAndFeel> basicLookAndFeel()
{
    auto lookAndFeel = std::make_shared<ui::basic::BasicLookAndFeel>();
    lookAndFeel->install();
    return lookAndFeel;
}

TextList::Ptr textList(int items, const std::shared_ptr<ui::basic::BasicLookAndFeel>& lookAndFeel)
{
    auto list = TextList::create();
    for (int i = 0; i < items; ++i)
        list->add("Item " + std::to_string(i));
    list->installUI(lookAndFeel);
    return list;
}

void BM_PaintListOf10000(benchmark::State& state)
{
    const auto lookAndFeel = basicLookAndFeel();
    auto list = textList(10'000, lookAndFeel);
    list->setFixedCellHeight(2);  // all 10,000 cells inside the image
    list->setBounds(0, 0, 200, 20'000);
    auto image = createCairoImageSurface(200, 20'000);
    auto ui = std::dynamic_pointer_cast<ListUI>(list->getUI());
    for (auto _ : state) {
        auto context = std::make_shared<CairoDrawContext>(image);
        ui->paint(context, *list);
    }
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_PaintListOf10000)->Unit(benchmark::kMillisecond);

void BM_UpdateLayoutStateWith1000MeasuredHeights(benchmark::State& state)
{
    const auto lookAndFeel = basicLookAndFeel();
    auto list = textList(1'000, lookAndFeel);
    list->setFixedCellHeight(-1);
    list->setFixedCellWidth(-1);
    list->setBounds(0, 0, 200, 400);
    auto ui = std::dynamic_pointer_cast<ListUI>(list->getUI());
    for (auto _ : state)
        ui->updateLayoutState();
    state.SetItemsProcessed(state.iterations() * 1'000);
}
BENCHMARK(BM_UpdateLayoutStateWith1000MeasuredHeights)->Unit(benchmark::kMicrosecond);

void BM_ScrollPaneWheelStep(benchmark::State& state)
{
    const auto lookAndFeel = basicLookAndFeel();
    auto list = textList(10'000, lookAndFeel);
    auto pane = ScrollPane::create(list);
    pane->installUI(lookAndFeel);
    pane->setBounds(0, 0, 200, 200);
    pane->doLayout();
    const auto bar = pane->getVerticalScrollbar();
    double value = 0;
    for (auto _ : state) {
        value = value + bar->getBlockIncrement() > bar->getMaximum() - bar->getExtent() ? 0 : value + bar->getBlockIncrement();
        bar->setValue(value);  // moves the view, which syncs the bars back
        pane->doLayout();
    }
}
BENCHMARK(BM_ScrollPaneWheelStep)->Unit(benchmark::kMicrosecond);

void BM_SelectionNear100000(benchmark::State& state)
{
    DefaultListSelectionModel model;
    model.setSelectionInterval(100'000, 100'000);
    int i = 0;
    for (auto _ : state) {
        const int index = 99'990 + (i++ % 20);
        model.setSelectionInterval(index, index);
        model.addSelectionInterval(index + 2, index + 4);
        benchmark::DoNotOptimize(model.isSelectedIndex(index + 3));
        model.removeSelectionInterval(index + 3, index + 3);
    }
}
BENCHMARK(BM_SelectionNear100000)->Unit(benchmark::kMicrosecond);

/// A browser over five levels of 200 entries each (the first entry of a level holds the next level),
/// wide enough for all five lists, with the path E0/E0/E0/E0/E0 (five deep) selected.
TextColumnBrowser::Ptr browserOf5LevelsOf200(const std::shared_ptr<ui::basic::BasicLookAndFeel>& lookAndFeel)
{
    auto browser = TextColumnBrowser::create();
    browser->installUI(lookAndFeel);
    TextColumnBrowser::NodeIndex parent = browser->getRootNode();
    for (int level = 0; level < 5; ++level) {
        TextColumnBrowser::NodeIndex first = 0;
        for (int i = 0; i < 200; ++i) {
            const auto node = browser->addNode(parent, "E" + std::to_string(i));
            if (i == 0)
                first = node;
        }
        parent = first;
    }
    browser->setBounds(0, 0, 1400, 400);  // no scroll animation: every list is in view
    browser->validate();
    browser->setSelectionPath("E0/E0/E0/E0/E0", '/');
    browser->updateLists();
    return browser;
}

void BM_UpdateLists5LevelsOf200(benchmark::State& state)
{
    const auto lookAndFeel = basicLookAndFeel();
    auto browser = browserOf5LevelsOf200(lookAndFeel);
    if (browser->getSelectionPath().size() != 6 || browser->getScrollAnimation()) {
        state.SkipWithError("the path is not five deep, or the view scrolls");
        return;
    }
    for (auto _ : state)
        browser->updateLists();  // refills five lists of 200 entries
    state.SetItemsProcessed(state.iterations() * 1'000);
}
BENCHMARK(BM_UpdateLists5LevelsOf200)->Unit(benchmark::kMicrosecond);

void BM_SetSelectionPath5LevelsOf200(benchmark::State& state)
{
    const auto lookAndFeel = basicLookAndFeel();
    auto browser = browserOf5LevelsOf200(lookAndFeel);
    for (auto _ : state) {
        browser->setSelectionPath("E0/E0/E0/E0/E199", '/');  // the last entry of the deepest level
        browser->setSelectionPath("E0/E0/E0/E0/E0", '/');
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_SetSelectionPath5LevelsOf200)->Unit(benchmark::kMicrosecond);

}  // namespace
