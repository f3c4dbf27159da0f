#pragma once
// Writes built-in processors into a text archive and reads them back the way the plug-in state
// does: the host information first (as a tracked object), then the processor through a pointer to
// its process-adapter base.

#include <memory>
#include <sstream>
#include <string>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "processing/concreteAdapter/DCTester.h"
#include "processing/concreteAdapter/MidiProcessor.h"
#include "processing/concreteAdapter/Pan.h"
#include "processing/concreteAdapter/PeakTracker.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/concreteAdapter/switches/FixTimeValue.h"
#include "processing/concreteAdapter/switches/SyncTranslator.h"
#include "processing/node/ProcessAdapterNode.h"
#include "processing/parameter/Parameter.h"
#include "support/FakeHostInfo.h"

namespace corvane::test {

/// A test host that the archive can hold: its sample rate and block size travel with it.
class ArchivedHost : public FakeHostInfo {
public:
    explicit ArchivedHost(float sampleRate = 48000.0f, std::int32_t blockSize = 64) : FakeHostInfo(sampleRate, blockSize) {}

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar & boost::serialization::base_object<kel::processing::IHostInfo>(*this);
        float rate = getSampleRate();
        std::int32_t block = getBlockSize();
        ar & rate;
        ar & block;
        setSampleRate(rate);
        setBlockSize(block);
    }
};

template <class Archive>
void registerBuiltinTypes(Archive& ar)
{
    ar.template register_type<ArchivedHost>();
    ar.template register_type<processing::parameter::Parameter>();
    ar.template register_type<processing::ProcessAdapter::OutputNode>();
    ar.template register_type<processing::ProcessAdapter::InputNode>();
    ar.template register_type<processing::ProcessAdapterNode>();
    ar.template register_type<processing::FixTimeValue>();
    ar.template register_type<processing::SyncTranslator>();
    ar.template register_type<processing::Volume>();
    ar.template register_type<processing::DCTester>();
    ar.template register_type<processing::Pan>();
    ar.template register_type<processing::PeakTracker>();
    ar.template register_type<processing::MidiProcessor>();
}

/// The host and the processor after a write and a read; the read host keeps the processor's
/// host information alive.
struct Reloaded {
    std::shared_ptr<kel::processing::IHostInfo> host;
    std::shared_ptr<processing::ProcessAdapter> processor;
};

inline std::string saveProcessor(const std::shared_ptr<kel::processing::IHostInfo>& host,
                                 const std::shared_ptr<processing::ProcessAdapter>& processor)
{
    std::ostringstream text;
    {
        boost::archive::text_oarchive ar(text);
        registerBuiltinTypes(ar);
        ar << host;
        ar << processor;
    }
    return text.str();
}

inline Reloaded loadProcessor(const std::string& text)
{
    std::istringstream in(text);
    boost::archive::text_iarchive ar(in);
    registerBuiltinTypes(ar);
    Reloaded result;
    ar >> result.host;
    ar >> result.processor;
    return result;
}

inline Reloaded reload(const std::shared_ptr<kel::processing::IHostInfo>& host,
                       const std::shared_ptr<processing::ProcessAdapter>& processor)
{
    return loadProcessor(saveProcessor(host, processor));
}

}  // namespace corvane::test
