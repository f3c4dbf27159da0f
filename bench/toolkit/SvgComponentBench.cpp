// SVG component: a layout (image fitted, proxies found and bounded, drawing order numbered) and a hit
// test over a document with 200 proxies, and one knob drag step from the mouse event up to the
// redraw request of the SVG component.

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"

using namespace vardun::tavik;
using namespace vardun::tavik::components;

namespace {

/// 200 rectangles of class "tavik" in a 20 x 10 grid, 20 units apart.
std::string gridDocument()
{
    std::ostringstream text;
    text << "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='200'>";
    for (int i = 0; i < 200; ++i)
        text << "<rect id='r" << i << "' class='tavik' x='" << (i % 20) * 20 << "' y='" << (i / 20) * 20
             << "' width='18' height='18' style='fill:lavender'/>";
    text << "</svg>";
    return text.str();
}

const char* kKnobDocument =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
    "<g id='gain' class='tavik tavik-knob' transform='translate(50,50)'>"
    "<g id='handle' class='tavik tavik-knob-handle'><circle cx='0' cy='0' r='40' style='fill:white; stroke:black'/>"
    "<line x1='0' y1='0' x2='0' y2='35' style='stroke:grey'/></g></g></svg>";

SvgComponent::Ptr laidOut(const std::string& document, const Dimension& size)
{
    auto component = SvgComponent::create();
    component->setSvgString(document);
    component->setBounds(Rectangle(0, 0, size.width, size.height));
    component->doLayout();
    return component;
}

void BM_SvgLayout200Proxies(benchmark::State& state)
{
    const auto component = laidOut(gridDocument(), Dimension(400, 200));
    for (auto _ : state)
        component->doLayout();
}
BENCHMARK(BM_SvgLayout200Proxies)->Unit(benchmark::kMicrosecond);

void BM_SvgFindComponentAt200Proxies(benchmark::State& state)
{
    const auto component = laidOut(gridDocument(), Dimension(400, 200));
    int i = 0;
    for (auto _ : state) {
        const Point2D p((i % 20) * 20 + 9, ((i / 20) % 10) * 20 + 9);
        benchmark::DoNotOptimize(component->findComponentAt(p, false));
        ++i;
    }
}
BENCHMARK(BM_SvgFindComponentAt200Proxies)->Unit(benchmark::kMicrosecond);

/// A drag event on the knob's handle: the value from the press, the handle's rotation in the scene
/// graph and the SVG component's redraw request (no window: the request ends at the component).
void BM_SvgKnobDragStep(benchmark::State& state)
{
    const auto component = laidOut(kKnobDocument, Dimension(100, 100));
    const auto knob = component->getDummyById("#gain");
    const auto handle = component->getDummyById("#handle");
    const auto model = knob->getModel<DefaultBoundedRangeModel>();
    model->setValue(0.5);
    events::MouseEvent press(handle, Point2D(40, 40), 1, events::TAVIK_MOUSE_PRESSED);
    handle->fireMouseEvent(press);
    int step = 0;
    for (auto _ : state) {
        const double dx = (step++ % 40) - 20;
        events::MouseEvent drag(handle, Point2D(40 + dx, 40), 1, events::TAVIK_MOUSE_DRAGGED);
        handle->fireMouseEvent(drag);
    }
    benchmark::DoNotOptimize(model->getValue());
}
BENCHMARK(BM_SvgKnobDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
