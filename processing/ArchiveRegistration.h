#pragma once
// Registers the processing and model classes with a state archive, in the fixed order that gives
// every class its number in the stored text. The state writer and reader call it right after they
// registered the host information adapter.
//
// Writing accepts only the current version, 3. Reading version 0 registers the older set; every
// other version the current set followed by the model factory's classes (in type-name order).
// Version-3 states of the earliest builds have numbers of their own (registerArchiveTypesBeforeClassTable).

#include <cstdint>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>

namespace kel::processing {

/// Throws std::runtime_error "registering an invalid archive version" for any version but 3;
/// nothing is registered then.
void registerArchiveTypes(boost::archive::text_oarchive& archive, std::int32_t version);
void registerArchiveTypes(boost::archive::text_iarchive& archive, std::int32_t version);

/// The reading form for version-3 states written before the class table gave the hosting classes
/// their numbers: the built-in processors straight after the model classes (21-31), the step
/// translators behind them (32, 33), no hosting classes.
void registerArchiveTypesBeforeClassTable(boost::archive::text_iarchive& archive);

}  // namespace kel::processing
