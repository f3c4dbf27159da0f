#pragma once
// One built-in processor kind as the engine knows it: the row of the built-in table
// (BuiltinRegistration.cpp). It holds the kind's name, how the model factory makes and archives it,
// and the defaults a new node of the kind starts with. The editor's row of the same kind
// (gui/components/circuit/KelConcreteProcessor.h) is keyed by the processor class, so the kind's
// name is written only here.
//
// Rows are made at start-up and never change; any thread may read them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "processing/base/PObject.h"
#include "processing/model/ModelFactory.h"

namespace processing {

/// The key of a processor class. Taken from a pointer type, so a caller that only declares the class
/// (the editor's row) gets the same key as the table that defines it.
template <class T>
std::type_index builtinKey()
{
    return std::type_index(typeid(T*));
}

/// Which parameters of a new node get a knob in the editor.
struct DefaultKnobs {
    enum class Pick {
        none,
        outputParameters,  ///< every parameter the processor produces ("output parameter")
        byIndex,           ///< the parameters at `indices`, in that order
    };
    Pick pick = Pick::none;
    std::vector<int> indices;
};

struct BuiltinKind {
    using Filing = std::function<int(kel::processing::ModelFactory&, const std::string& typeName)>;

    /// The model group ("internal") and type word ("Volume"): the model type name is
    /// group "." type, and so is the editor's view key.
    std::string group;
    std::string type;
    /// The processor class (builtinKey).
    std::type_index processor;
    /// Files the kind's creators and archive registration under one type name; returns how many
    /// registrations the factory accepted.
    Filing file;
    /// Further names the kind is filed under before its own (older states name them).
    std::vector<std::string> formerNames;
    /// The kind's output carries no audio: the editor shows no output ports and ties its first
    /// output to the circuit's exit, so the processor runs.
    bool controlOnly = false;
    DefaultKnobs knobs;

    std::string typeName() const { return group + "." + type; }

    // ---- the forms of a row ----

    /// A kind made from the host information alone.
    template <class T>
    static BuiltinKind plain(std::string group, std::string type,
                             kel::processing::ModelFactory::Creator creator = &createPlain<T>);
    /// A kind made from one count (the switches and steps): a count creator, then the plain one
    /// with the default counts.
    template <class T>
    static BuiltinKind counted(std::string group, std::string type, kel::processing::ModelFactory::CountCreator count,
                               std::int32_t inputs, std::int32_t outputs);

    BuiltinKind&& controlling() &&
    {
        controlOnly = true;
        return std::move(*this);
    }
    BuiltinKind&& withKnobs(DefaultKnobs defaults) &&
    {
        knobs = std::move(defaults);
        return std::move(*this);
    }
    BuiltinKind&& alsoFiledAs(std::string name) &&
    {
        formerNames.push_back(std::move(name));
        return std::move(*this);
    }

    template <class T>
    static kel::processing::ModelFactory::Product createPlain(std::shared_ptr<kel::processing::IHostInfo> hostInfo)
    {
        return makeObject<T>(std::move(hostInfo));
    }
};

template <class T>
BuiltinKind BuiltinKind::plain(std::string group, std::string type, kel::processing::ModelFactory::Creator creator)
{
    Filing file = [creator = std::move(creator)](kel::processing::ModelFactory& factory, const std::string& name) {
        return factory.registerClass<T>(name, creator) ? 1 : 0;
    };
    return BuiltinKind{std::move(group), std::move(type), builtinKey<T>(), std::move(file), {}, false, {}};
}

template <class T>
BuiltinKind BuiltinKind::counted(std::string group, std::string type, kel::processing::ModelFactory::CountCreator count,
                                 std::int32_t inputs, std::int32_t outputs)
{
    // The count creator first: once the plain creator is filed the name takes no other.
    Filing file = [count = std::move(count), inputs, outputs](kel::processing::ModelFactory& factory,
                                                              const std::string& name) {
        int accepted = factory.registerClass<T>(name, count) ? 1 : 0;
        const kel::processing::ModelFactory::Creator plain = [count, inputs, outputs](auto hostInfo) {
            return count(std::move(hostInfo), inputs, outputs);
        };
        accepted += factory.registerClass<T>(name, plain) ? 1 : 0;
        return accepted;
    };
    return BuiltinKind{std::move(group), std::move(type), builtinKey<T>(), std::move(file), {}, false, {}};
}

}  // namespace processing
