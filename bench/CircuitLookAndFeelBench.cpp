// A circuit drawn by the circuit look and feel: 200 processor nodes (half with an image, half the
// black disc) and 300 connections between them, repainted whole into an image of the visible part
// (CORVANE_REPAINT_PNG names a file to write the picture to);
// and the search for the node under the pointer that every step of a connection drag makes.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "gui/components/BgPane.h"
#include "gui/components/KelCircuidView.h"
#include "gui/components/KelConcreteConnection.h"
#include "gui/components/KelConcreteProcessor.h"
#include "gui/components/ui/KelLookAndFeel.h"
#include "vardun/tavik/CairoDrawContext.h"
#include "vardun/tavik/CairoImageSurface.h"

using namespace kel::gui::components;
using vardun::tavik::Point2D;

namespace {

constexpr int kNodes = 200;
constexpr int kConnections = 300;
constexpr int kColumns = 20;
constexpr double kSpacing = 80;

struct Circuit {
    KelCircuidView::Ptr view;
    std::vector<std::shared_ptr<KelProcessorNode>> nodes;
    std::shared_ptr<ui::KelLookAndFeel> lookAndFeel;
};

Circuit makeCircuit()
{
    static const bool started = [] {
        setenv("CORVANE_NO_DIALOGS", "1", 0);
        com::initiateModule(com::getModuleHandle(), CORVANE_DIST_DIR);
        return true;
    }();
    (void)started;
    Circuit circuit;
    circuit.lookAndFeel = ui::KelLookAndFeel::create();
    circuit.view = KelCircuidView::create();
    for (int i = 0; i < kNodes; ++i) {
        std::shared_ptr<KelProcessorNode> node;
        if (i % 2 == 0)
            node = KelConcreteProcessor<processorTypes::Volume>::create();
        else
            node = KelConcreteProcessor<processorTypes::DCTester>::create();
        node->setLocation(Point2D((i % kColumns) * kSpacing, (i / kColumns) * kSpacing));
        circuit.view->addAtZOrder(node, 4.0f, true);
        circuit.nodes.push_back(node);
    }
    for (int i = 0; i < kConnections; ++i) {
        auto connection = KelConcreteConnection<connectionTypes::IO>::create();
        connection->setSource(circuit.nodes[i % kNodes]);
        connection->setTarget(circuit.nodes[(i * 7 + 1) % kNodes]);
        circuit.view->addAtZOrder(connection, 5.0f);
    }
    // Every child gets its delegate from the look and feel, as in a window.
    circuit.view->getContentPanel()->installUI(circuit.lookAndFeel);
    return circuit;
}

void BM_repaintCircuit(benchmark::State& state)
{
    auto circuit = makeCircuit();
    const int width = int(kColumns * kSpacing);
    const int height = int(kNodes / kColumns * kSpacing);
    auto surface = vardun::tavik::createCairoImageSurface(width, height);
    auto context = std::make_shared<vardun::tavik::CairoDrawContext>(surface);
    const auto panel = circuit.view->getContentPanel();
    const auto paint = [&] {
        context->save();
        context->translate(Point2D(-KelCircuidView::kStartPosition, -KelCircuidView::kStartPosition));
        for (const auto& child : panel->getComponents()) {
            const auto component = child.get();
            context->save();
            context->translate(component->getLocation());
            // What a window's redraw manager runs for each child: the component's delegate.
            component->drawComponent(context);
            context->restore();
        }
        context->restore();
    };
    for (auto _ : state)
        paint();
    state.counters["children"] = panel->getComponentCount();
    // One paint into a clear image: how much of it the circuit covers (a check that the delegates
    // really drew), and the picture.
    cairo_t* cr = cairo_create(surface->getCairoSurface());
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    paint();
    cairo_surface_flush(surface->getCairoSurface());
    const unsigned char* data = cairo_image_surface_get_data(surface->getCairoSurface());
    const int stride = cairo_image_surface_get_stride(surface->getCairoSurface());
    long inked = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            inked += data[y * stride + 4 * x + 3] != 0;
    state.counters["inkedPercent"] = 100.0 * double(inked) / double(width * height);
    if (const char* png = std::getenv("CORVANE_REPAINT_PNG"))
        cairo_surface_write_to_png(surface->getCairoSurface(), png);
}
BENCHMARK(BM_repaintCircuit)->Unit(benchmark::kMillisecond);

void BM_connectionTargetSearch(benchmark::State& state)
{
    auto circuit = makeCircuit();
    // The last node of the grid: the search walks the whole band before it.
    const auto& last = circuit.nodes.back();
    const Point2D point = last->getLocation() + Point2D(last->getWidth() / 2, last->getHeight() / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(circuit.view->getComponentAt(point, connectionTargetMinLayer, connectionTargetMaxLayer));
    state.counters["found"] =
        circuit.view->getComponentAt(point, connectionTargetMinLayer, connectionTargetMaxLayer) == last ? 1 : 0;
}
BENCHMARK(BM_connectionTargetSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
