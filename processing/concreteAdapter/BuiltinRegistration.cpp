/*
 * Keeps the rows of the built-in processor kinds in one function-local static deque and answers
 * lookups by walking it from the front. While the module loads, the table is built and each row's
 * filing function is run against the process-wide factory, which makes the type names creatable
 * there. A row added afterwards takes the same route through registerBuiltinKind. No lock guards
 * the deque, so additions must be finished before other threads search it.
 */
#include "processing/concreteAdapter/BuiltinRegistration.h"

#include <memory>
#include <string>
#include <utility>

#include "processing/concreteAdapter/ADSRTrigger.h"
#include "processing/concreteAdapter/DCTester.h"
#include "processing/concreteAdapter/FrqDetector.h"
#include "processing/concreteAdapter/MidiProcessor.h"
#include "processing/concreteAdapter/Pan.h"
#include "processing/concreteAdapter/PeakTracker.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/concreteAdapter/switches/InputStep.h"
#include "processing/concreteAdapter/switches/InputSwitch.h"
#include "processing/concreteAdapter/switches/OutputStep.h"
#include "processing/concreteAdapter/switches/OutputSwitch.h"
#include "processing/model/ModelFactory.h"

namespace processing {

namespace {

using kel::processing::IHostInfo;
using kel::processing::ModelFactory;
using HostInfoPtr = std::shared_ptr<IHostInfo>;
using Pick = DefaultKnobs::Pick;

ModelFactory::Product createVolume(HostInfoPtr hostInfo)
{
    auto volume = makeObject<Volume>(hostInfo, 1.0f);
    volume->connectVolumeParameter();
    return volume;
}

ModelFactory::Product createDCTester(HostInfoPtr hostInfo)
{
    auto tester = makeObject<DCTester>(hostInfo);
    // The constructor leaves the parameter unconnected. Without this step a moved delay would
    // still change the sound and processDelay, but no "process delay" event would go out.
    tester->connectDelayParameter();
    return tester;
}

// The switches and steps are built from one count: the inputs of the input-side ones, the outputs
// of the output-side ones.
template <class T>
ModelFactory::Product createFromInputs(HostInfoPtr hostInfo, std::int32_t inputs, std::int32_t)
{
    return makeObject<T>(hostInfo, inputs);
}

template <class T>
ModelFactory::Product createFromOutputs(HostInfoPtr hostInfo, std::int32_t, std::int32_t outputs)
{
    return makeObject<T>(hostInfo, outputs);
}

// Statics of one source file are initialised in the order of their definition, so this is ready by
// the time s_registered at the end runs.
const DefaultKnobs kOutputKnobs{Pick::outputParameters, {}};

DefaultKnobs knobsAt(std::vector<int> indices)
{
    return DefaultKnobs{Pick::byIndex, std::move(indices)};
}

// ---- the table: one row per kind -----------------------------------------------------------------

std::deque<BuiltinKind> makeTable()
{
    std::deque<BuiltinKind> table;
    table.push_back(BuiltinKind::plain<Volume>("internal", "Volume", createVolume).withKnobs(knobsAt({0})));
    table.push_back(BuiltinKind::plain<Pan>("internal", "Pan").withKnobs(knobsAt({0})));
    table.push_back(BuiltinKind::plain<PeakTracker>("internal", "PeakTracker").controlling().withKnobs(kOutputKnobs));
    table.push_back(BuiltinKind::plain<ADSRTrigger>("internal", "ADSRTrigger").controlling().withKnobs(kOutputKnobs));
    table.push_back(BuiltinKind::plain<MidiProcessor>("internal", "MidiProcessor").withKnobs(knobsAt({0, 2, 8})));
    // The trailing 2, 0 are the counts the plain creator passes on. createFromInputs takes the 2
    // and ignores the 0, so a switch made without a count gets two inputs; the output-side rows
    // mirror this with 0, 2.
    table.push_back(BuiltinKind::counted<InputSwitch>("internal", "InputSwitch", createFromInputs<InputSwitch>, 2, 0)
                        .withKnobs(knobsAt({0})));
    table.push_back(BuiltinKind::counted<InputStep>("internal", "InputStep", createFromInputs<InputStep>, 2, 0)
                        .withKnobs(knobsAt({0, 1, 6})));
    table.push_back(BuiltinKind::counted<OutputSwitch>("internal", "OutputSwitch", createFromOutputs<OutputSwitch>, 0, 2)
                        .withKnobs(knobsAt({0})));
    table.push_back(BuiltinKind::counted<OutputStep>("internal", "OutputStep", createFromOutputs<OutputStep>, 0, 2)
                        .withKnobs(knobsAt({0, 1, 6})));
    // Filed under "private_int" first, as every build did; made through "internal-private".
    table.push_back(BuiltinKind::plain<DCTester>("internal-private", "DCTester", createDCTester)
                        .alsoFiledAs("private_int.DCTester"));
    table.push_back(BuiltinKind::plain<FrqDetector>("internal", "FrqDetector").controlling().withKnobs(kOutputKnobs));
    return table;
}

// The rows are built on the first call, and C++ runs that initialiser once even if several threads
// arrive together. A deque rather than a vector, because push_back on a deque does not move
// existing rows and the lookups hand out pointers to them.
std::deque<BuiltinKind>& table()
{
    static std::deque<BuiltinKind> rows = makeTable();
    return rows;
}

}  // namespace

const std::deque<BuiltinKind>& builtinKinds()
{
    return table();
}

const BuiltinKind* findBuiltinKind(const std::string& typeName)
{
    for (const BuiltinKind& kind : table()) {
        // A row's own name is tried before its former ones, and the first match wins.
        // "private_int.DCTester" fails against "internal-private.DCTester", then matches the
        // former name and yields the same row.
        if (kind.typeName() == typeName)
            return &kind;
        for (const std::string& former : kind.formerNames)
            if (former == typeName)
                return &kind;
    }
    return nullptr;
}

// If two rows name the same processor class, the earlier one is returned; addBuiltinKind compares
// type names, not classes.
const BuiltinKind* findBuiltinKind(std::type_index processor)
{
    for (const BuiltinKind& kind : table())
        if (kind.processor == processor)
            return &kind;
    return nullptr;
}

int addBuiltinKind(BuiltinKind kind)
{
    // The lookup covers former names too, so a new row called "private_int.DCTester" is refused
    // just like one called "internal.Volume".
    if (findBuiltinKind(kind.typeName()))
        return 0;
    table().push_back(std::move(kind));
    // The row is filed from its place in the table, because kind has been moved from by now.
    return registerBuiltinKind(ModelFactory::instance(), table().back());
}

int registerBuiltinKind(ModelFactory& factory, const BuiltinKind& kind)
{
    int accepted = 0;
    // The same filing function runs once per name, so its count adds up over the names: the DC
    // tester gives 1 + 1 = 2, while InputSwitch gives 2 under its single name.
    for (const std::string& former : kind.formerNames)
        accepted += kind.file(factory, former);
    return accepted + kind.file(factory, kind.typeName());
}

int registerBuiltinProcessors(ModelFactory& factory)
{
    int accepted = 0;
    for (const BuiltinKind& kind : table())
        accepted += registerBuiltinKind(factory, kind);
    return accepted;
}

namespace {

// Runs while the module loads, on the loading thread, before any plug-in instance exists.
[[maybe_unused]] const bool s_registered = registerBuiltinProcessors(ModelFactory::instance()) > 0;

}  // namespace

}  // namespace processing
