#pragma once
// What processing objects know of the host: its sample rate and block size. The plug-in object
// implements it; processors hold it weakly, so a processor outliving its plug-in finds it empty.

#include <boost/serialization/access.hpp>
#include <boost/serialization/assume_abstract.hpp>

namespace kel::processing {

class IHostInfo {
public:
    virtual ~IHostInfo() = default;

    virtual double getSampleRate() const = 0;
    virtual int getBlockSize() const = 0;

private:
    friend class boost::serialization::access;
    // Stored through the implementation's own record; the interface adds nothing.
    template <class Archive>
    void serialize(Archive&, const unsigned int)
    {
    }
};

}  // namespace kel::processing

BOOST_SERIALIZATION_ASSUME_ABSTRACT(kel::processing::IHostInfo)
