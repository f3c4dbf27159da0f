/*
 * Registers the circuit view's component classes with a Boost text archive, in the order that
 * belongs to the archive's version. Boost numbers classes as they are registered, so reading works
 * only if the same sequence is repeated that was used for writing. Writing accepts version 3
 * alone, while reading also handles older layouts: version 0 has a fixed processor list of its
 * own, and the others take their remaining classes from ViewFactory.
 */
#include "gui/ViewArchiveTypes.h"

#include <stdexcept>

#include "gui/ViewFactory.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/KelHover.h"
#include "gui/components/circuit/KelPacket.h"
#include "gui/components/circuit/KelSelection.h"

namespace kel::gui {

namespace {

/// The six connection kinds: the first classes of every version's set.
template <class Archive>
void registerConnectionTypes(Archive& archive)
{
    using namespace components;
    // The order is part of the stored format: swapping, inserting or removing a line shifts the
    // number of each class after it.
    archive.template register_type<KelConcreteConnection<connectionTypes::IO>>();
    archive.template register_type<KelConcreteConnection<connectionTypes::ProcessorInput>>();
    archive.template register_type<KelConcreteConnection<connectionTypes::ProcessorOutput>>();
    archive.template register_type<KelConcreteConnection<connectionTypes::ProcessorParameter>>();
    archive.template register_type<KelConcreteConnection<connectionTypes::Parameter>>();
    archive.template register_type<KelConcreteConnection<connectionTypes::ParameterOP>>();
}

/// The four IO kinds, the knob, selection, hover and flag, in every version's order.
template <class Archive>
void registerIOAndMarkerTypes(Archive& archive)
{
    using namespace components;
    // Input is the 7th class registered from version 1 on, but the 19th in version 0, where twelve
    // processors come first.
    archive.template register_type<KelConcreteIO<ioTypes::Input>>();
    archive.template register_type<KelConcreteIO<ioTypes::Output>>();
    archive.template register_type<KelConcreteIO<ioTypes::Entry>>();
    archive.template register_type<KelConcreteIO<ioTypes::Exit>>();
    archive.template register_type<KelConcreteParameter<contollerTypes::StdKnob>>();
    archive.template register_type<KelSelection>();
    archive.template register_type<KelHover>();
    archive.template register_type<KelFlag>();
}

// One template for both directions, so writer and reader cannot drift apart. KelPacket goes last
// because version 1 lacks it; there the factory's classes start at place 15, otherwise at 16.
template <class Archive>
void registerComponentTypes(Archive& archive, int version)
{
    using namespace components;
    registerConnectionTypes(archive);
    registerIOAndMarkerTypes(archive);
    if (version >= 2)
        archive.template register_type<KelPacket>();
}

}  // namespace

void registerViewArchiveTypes(boost::archive::text_oarchive& archive, int version)
{
    // Thrown before anything is registered, so the archive's class table is still untouched.
    if (version != 3)
        throw std::runtime_error("registering an invalid archive version");
    registerComponentTypes(archive, version);
    // Comes after the fixed classes, so kinds added to the factory leave their numbers alone.
    ViewFactory::instance().registerArchiveTypes(archive);
}

template <class Archive>
void registerVersion0ViewTypes(Archive& archive)
{
    using namespace components;
    registerConnectionTypes(archive);
    // These twelve are spelled out and not taken from ViewFactory, so processor kinds filed there
    // later do not change how version 0 is read.
    archive.template register_type<KelConcreteProcessor<processorTypes::Plugin>>();
    archive.template register_type<KelConcreteProcessor<processorTypes::Volume>>();
    archive.template register_type<KelConcreteProcessor<processorTypes::Pan>>();
    archive.template register_type<KelConcreteProcessor<processorTypes::InStep>>();
    archive.template register_type<KelConcreteProcessor<processorTypes::OutStep>>();
    archive.template register_type<KelConcreteProcessor<processorTypes::InSwitch>>();
    archive.template register_type<KelConcreteProcessor<processorTypes::OutSwitch>>();
    archive.template register_type<KelConcreteProcessor<processorTypes::ADSR>>();
    archive.template register_type<KelConcreteProcessor<processorTypes::PeakTracker>>();
    archive.template register_type<KelConcreteProcessor<processorTypes::MIDIReceiver>>();
    archive.template register_type<KelConcreteProcessor<processorTypes::RemoteChReceiver>>();
    archive.template register_type<KelConcreteProcessor<processorTypes::DCTester>>();
    registerIOAndMarkerTypes(archive);
}

// The template's body is in this source file, so these instantiations let other files link to it.
// The output one needs a direct call, as the output overload above refuses version 0.
template void registerVersion0ViewTypes(boost::archive::text_oarchive& archive);
template void registerVersion0ViewTypes(boost::archive::text_iarchive& archive);

void registerViewArchiveTypes(boost::archive::text_iarchive& archive, int version)
{
    if (version == 0) {
        registerVersion0ViewTypes(archive);
        return;
    }
    registerComponentTypes(archive, version);
    ViewFactory::instance().registerArchiveTypes(archive);
}

}  // namespace kel::gui
