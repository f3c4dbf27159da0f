#pragma once
// Model object of one processor of the circuit: a built-in processor or a hosted plug-in. Gives its
// inputs and outputs as node adapters made on first use, lets them grow where the processor allows,
// and forwards the processor's property changes. The hosted plug-in's own operations (programs,
// state text) answer neutrally for built-in processors.

#include <memory>
#include <string>

#include <boost/serialization/base_object.hpp>

#include "processing/model/ModelObject.h"
#include "vardun/com/events/EventSender.h"
#include "vardun/com/events/PropertyChanged.h"

namespace kel::processing {

class INode;

class IProcessor : public ModelObject {
public:
    /// Sent after an input or output was added; carries the processor that changed.
    struct IOChangedEvent {
        std::shared_ptr<IProcessor> processor;
    };
    using IOChangedListener = vardun::com::events::EventSender<IOChangedEvent>::Listener;
    using PropertyChangedListener = vardun::com::events::EventSender<vardun::com::events::PropertyChanged>::Listener;

    ~IProcessor() override = default;

    /// This object's own shared pointer; empty when no shared pointer owns it.
    virtual std::shared_ptr<IProcessor> getPtr() const = 0;
    virtual int getNumInputs() const = 0;
    virtual int getNumOutputs() const = 0;
    /// Node adapter of input `index`, made on first use and kept.
    virtual std::shared_ptr<INode> getInput(int index) = 0;
    /// Node adapter of output `index`, made on first use and kept.
    virtual std::shared_ptr<INode> getOutput(int index) = 0;
    virtual bool hasVariableInputs() const = 0;
    virtual bool hasVariableOutputs() const = 0;
    /// Adds an output and returns its node adapter; empty when outputs cannot grow.
    virtual std::shared_ptr<INode> addOutput() = 0;
    /// Adds an input and returns its node adapter; empty when inputs cannot grow.
    virtual std::shared_ptr<INode> addInput() = 0;
    virtual int getNumPrograms() const = 0;
    virtual std::string getProgramName(int program) const = 0;
    /// Why the processor is silent or what it is waiting for, as the circuit shows it under its node:
    /// "could not load ..." for a hosted plug-in that failed, a remote channel receiver's state;
    /// empty for a processor that has nothing to say. Window thread and editing threads.
    virtual std::string getStatusText() const = 0;
    virtual void setProgram(int program) = 0;
    /// True for a hosted plug-in.
    virtual bool isPlugin() const = 0;
    /// A hosted plug-in takes its state from the text; nothing otherwise.
    virtual void deserialize(const std::string& state) = 0;
    /// A hosted plug-in's state as text; empty otherwise.
    virtual std::string serialize() const = 0;
    virtual boost::signals2::connection addIOChangedListener(IOChangedListener listener) = 0;
    virtual boost::signals2::connection addIOChangedListener(IOChangedListener listener, std::weak_ptr<void> tracked) = 0;
    /// Connects to the wrapped processing node's property changes.
    virtual boost::signals2::connection addPropertyChangedListener(PropertyChangedListener listener) = 0;
    virtual boost::signals2::connection addPropertyChangedListener(PropertyChangedListener listener,
                                                                   std::weak_ptr<void> tracked) = 0;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        archive& boost::serialization::base_object<ModelObject>(*this);
    }
};

}  // namespace kel::processing

BOOST_SERIALIZATION_ASSUME_ABSTRACT(kel::processing::IProcessor)
