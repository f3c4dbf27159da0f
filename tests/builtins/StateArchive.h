#pragma once
// Writes processors into a text archive and reads them back with the classes announced the way the
// plug-in state announces them: the processing core's classes first, then every class the model
// factory knows, in the factory's order.

#include <memory>
#include <sstream>
#include <string>

#include "ArchiveRig.h"
#include "processing/model/ModelFactory.h"

namespace corvane::test {

template <class Archive>
void registerStateTypes(Archive& ar)
{
    registerBuiltinTypes(ar);
    kel::processing::ModelFactory::instance().registerTypes(ar);
}

inline std::string saveState(const std::shared_ptr<kel::processing::IHostInfo>& host,
                             const std::shared_ptr<processing::ProcessAdapter>& processor)
{
    std::ostringstream text;
    {
        boost::archive::text_oarchive ar(text);
        registerStateTypes(ar);
        ar << host;
        ar << processor;
    }
    return text.str();
}

inline Reloaded loadState(const std::string& text)
{
    std::istringstream in(text);
    boost::archive::text_iarchive ar(in);
    registerStateTypes(ar);
    Reloaded result;
    ar >> result.host;
    ar >> result.processor;
    return result;
}

inline Reloaded reloadState(const std::shared_ptr<kel::processing::IHostInfo>& host,
                            const std::shared_ptr<processing::ProcessAdapter>& processor)
{
    return loadState(saveState(host, processor));
}

}  // namespace corvane::test
