// Parsing and writing object addresses: the editor, the plug-in collection and the scripts do this
// whenever they create, restore or look up objects by name.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "processing/model/ObjectAddress.h"

namespace {

// Cycles through four address forms by i % 4, so the list holds 2500 of each in a fixed order. The
// plug-in texts are all distinct, while the switch form has only four variants, as i % 16 is 1, 5,
// 9 or 13 there: i = 21 gives InputSwitch(5, 1).
std::vector<std::string> addressTexts()
{
    std::vector<std::string> texts;
    texts.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        switch (i % 4) {
        case 0: texts.push_back("kel.processing.internal.Volume"); break;
        case 1: texts.push_back("kel.processing.internal.InputSwitch(" + std::to_string(i % 16) + ", 1)"); break;
        case 2: texts.push_back("kel.processing.vst2x.Plugin('/usr/lib/vst/plugin-" + std::to_string(i) + ".so@12')"); break;
        // The doubled backslashes leave one before each parenthesis in the text itself.
        default: texts.push_back("kel.processing.lua.Plugin('/home/user/scripts/a \\(copy\\) " + std::to_string(i) + ".lua')"); break;
        }
    }
    return texts;
}

void parseTenThousandAddresses(benchmark::State& state)
{
    // Built ahead of the timed loop, so string building stays out of the figure.
    const std::vector<std::string> texts = addressTexts();
    for (auto _ : state) {
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(kel::processing::ObjectAddress(text));
    }
    // Counts addresses, not passes: three iterations make 30000 items.
    state.SetItemsProcessed(state.iterations() * texts.size());
}
BENCHMARK(parseTenThousandAddresses)->Unit(benchmark::kMillisecond);

void writeTenThousandAddresses(benchmark::State& state)
{
    // Parsed once before timing starts, which leaves only toString() in the measured loop.
    std::vector<kel::processing::ObjectAddress> addresses;
    for (const std::string& text : addressTexts())
        addresses.emplace_back(text);
    for (auto _ : state) {
        for (const auto& address : addresses)
            benchmark::DoNotOptimize(address.toString());
    }
    state.SetItemsProcessed(state.iterations() * addresses.size());
}
BENCHMARK(writeTenThousandAddresses)->Unit(benchmark::kMillisecond);

}  // namespace
