#pragma once
// Turns a step-time parameter value (0..1) into a length in samples and into the text the parameter
// shows. The step sequencers hold one of each kind and point their step at the one in force.
//
// Threads: called from the audio thread (toSamples when a step is reloaded) and from parameter
// handlers on any thread; implementations keep no state that either call changes.

#include <cstdint>
#include <string>

#include <boost/serialization/access.hpp>
#include <boost/serialization/assume_abstract.hpp>

namespace processing {

class ValueTranslator {
public:
    virtual std::string toText(float value) const = 0;
    virtual std::int32_t toSamples(float value) const = 0;
    virtual ~ValueTranslator() = default;

    /// A sample count as a 32-bit number: NaN gives 0, anything beyond the range its nearest end.
    static std::int32_t clampSamples(double samples) noexcept;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive&, const unsigned int)
    {
    }
};

}  // namespace processing

BOOST_SERIALIZATION_ASSUME_ABSTRACT(processing::ValueTranslator)
