#pragma once
// Registers the circuit component classes with a state archive, in the order that fixes their class
// numbers: the fixed connection, IO, knob, selection, hover and flag classes (the packet from
// version 2), then the processor node views the view factory collected. Callers register before the
// first view object is written or read. Any thread that writes or reads a state.

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>

namespace kel::gui {

/// Writing is always version 3; any other version throws std::runtime_error and registers nothing.
void registerViewArchiveTypes(boost::archive::text_oarchive& archive, int version);
/// Version 0 registers the oldest writer's set (registerVersion0ViewTypes); version 1 the fixed
/// classes without the packet, 2 and above all of them; then the view factory's node views.
void registerViewArchiveTypes(boost::archive::text_iarchive& archive, int version);

/// The oldest writer's view classes, in its order: the six connection kinds, twelve processor node
/// kinds (no frequency detector), the four IO kinds, the knob, selection, hover and flag; no packet
/// and no view factory registrations. For text_oarchive (test writers of old chunks) and
/// text_iarchive.
template <class Archive>
void registerVersion0ViewTypes(Archive& archive);

}  // namespace kel::gui
