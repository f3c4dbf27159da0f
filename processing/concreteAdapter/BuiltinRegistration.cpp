#include "processing/concreteAdapter/BuiltinRegistration.h"

#include <memory>
#include <string>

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

const std::string kGroup = "internal";

// A processor that needs nothing after its construction.
template <class T>
ModelFactory::Product createPlain(HostInfoPtr hostInfo)
{
    return makeObject<T>(hostInfo);
}

ModelFactory::Product createVolume(HostInfoPtr hostInfo)
{
    auto volume = makeObject<Volume>(hostInfo, 1.0f);
    volume->connectVolumeParameter();
    return volume;
}

ModelFactory::Product createDCTester(HostInfoPtr hostInfo)
{
    auto tester = makeObject<DCTester>(hostInfo);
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

// A count creator, then the plain creator that calls it with the default counts: in the other order
// the name would close before its count creator was filed.
template <class T>
int registerCounted(ModelFactory& factory, const std::string& name, ModelFactory::CountCreator count,
                    std::int32_t inputs, std::int32_t outputs)
{
    int accepted = factory.registerClass<T>(name, count) ? 1 : 0;
    const ModelFactory::Creator plain = [count, inputs, outputs](HostInfoPtr hostInfo) {
        return count(std::move(hostInfo), inputs, outputs);
    };
    accepted += factory.registerClass<T>(name, plain) ? 1 : 0;
    return accepted;
}

template <class T>
int registerPlain(ModelFactory& factory, const std::string& name, ModelFactory::Creator creator)
{
    return factory.registerClass<T>(name, std::move(creator)) ? 1 : 0;
}

}  // namespace

int registerBuiltinProcessors(ModelFactory& factory)
{
    int accepted = 0;
    accepted += registerPlain<Volume>(factory, kGroup + "." + "Volume", createVolume);
    accepted += registerPlain<Pan>(factory, kGroup + "." + "Pan", createPlain<Pan>);
    accepted += registerPlain<PeakTracker>(factory, kGroup + "." + "PeakTracker", createPlain<PeakTracker>);
    accepted += registerPlain<ADSRTrigger>(factory, kGroup + "." + "ADSRTrigger", createPlain<ADSRTrigger>);
    accepted += registerPlain<MidiProcessor>(factory, kGroup + "." + "MidiProcessor", createPlain<MidiProcessor>);
    accepted += registerCounted<InputSwitch>(factory, "internal.InputSwitch", createFromInputs<InputSwitch>, 2, 0);
    accepted += registerCounted<InputStep>(factory, "internal.InputStep", createFromInputs<InputStep>, 2, 0);
    accepted += registerCounted<OutputSwitch>(factory, "internal.OutputSwitch", createFromOutputs<OutputSwitch>, 0, 2);
    accepted += registerCounted<OutputStep>(factory, "internal.OutputStep", createFromOutputs<OutputStep>, 0, 2);
    accepted += registerPlain<DCTester>(factory, std::string("private_int") + "." + "DCTester", createDCTester);
    accepted += registerPlain<DCTester>(factory, "internal-private.DCTester", createDCTester);
    accepted += registerPlain<FrqDetector>(factory, kGroup + "." + "FrqDetector", createPlain<FrqDetector>);
    return accepted;
}

namespace {

// Runs while the module loads, on the loading thread, before any plug-in instance exists.
[[maybe_unused]] const bool s_registered = registerBuiltinProcessors(ModelFactory::instance()) > 0;

}  // namespace

}  // namespace processing
