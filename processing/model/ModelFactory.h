#pragma once
// The process-wide registry that turns an object address into a new processing node. Built-in
// processors, hosted plug-ins, remote channel receivers and script plug-ins file their creators and
// their archive registrations here under a type name "<group>.<type>" ("internal.Volume").
//
// Lifecycle: created on first use (the first user is a static initialiser of the module), filled
// while the module's static initialisers run on the loading thread, read-only afterwards, so
// create() and registerTypes() may run on any thread without locks. A use after the module's static
// destruction throws std::logic_error "Dead Reference Detected".

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>

namespace processing {
class ProcessAdapter;
}

namespace kel::processing {

class IHostInfo;
class Plugin;

class ModelFactory {
public:
    using Product = std::shared_ptr<::processing::ProcessAdapter>;
    using Creator = std::function<Product(std::shared_ptr<IHostInfo>)>;
    using CountCreator = std::function<Product(std::shared_ptr<IHostInfo>, std::int32_t inputs, std::int32_t outputs)>;
    using TextCreator = std::function<Product(std::shared_ptr<IHostInfo>, const std::string& argument)>;
    using OutputRegistration = std::function<void(boost::archive::text_oarchive&)>;
    using InputRegistration = std::function<void(boost::archive::text_iarchive&)>;

    /// The creators filed under one type name; any of them may be empty.
    struct Creators {
        Creator plain;
        CountCreator count;
        TextCreator text;
    };

    /// A factory of its own, for tests; the system uses instance().
    ModelFactory();
    ~ModelFactory();
    ModelFactory(const ModelFactory&) = delete;
    ModelFactory& operator=(const ModelFactory&) = delete;

    /// The process-wide factory. Throws std::logic_error "Dead Reference Detected" after the
    /// module's static destruction.
    static ModelFactory& instance();

    /// Creates the node an address text names. The host information goes to the creator unchanged.
    /// Throws vardun::com::exceptions::IllegalArgumentException "<address> not found" for an address
    /// that does not parse, is not of the domain "processing" or names an unknown type, and
    /// "<address> no creator found" when no creator fits; a creator's exceptions pass unchanged. An
    /// empty result is possible (a remote channel that is not listed).
    Product create(const std::string& address, std::shared_ptr<IHostInfo> hostInfo) const;

    /// create(), answered as a hosted plug-in node; empty (and the node released) when the created
    /// node is none. A template only so that this header needs no hosting header: the plug-in type
    /// is complete wherever the call is compiled.
    template <class PluginType = Plugin>
    std::shared_ptr<PluginType> createPlugin(const std::string& address, std::shared_ptr<IHostInfo> hostInfo) const
    {
        return std::dynamic_pointer_cast<PluginType>(create(address, std::move(hostInfo)));
    }

    /// Files a creator under a type name. Refused (false, nothing changed) once the name has a plain
    /// creator, so a name's count or text creator must be filed before its plain creator; otherwise
    /// stored, replacing a creator of the same kind, and true.
    bool registerCreator(const std::string& typeName, Creator creator);
    bool registerCreator(const std::string& typeName, CountCreator creator);
    bool registerCreator(const std::string& typeName, TextCreator creator);

    /// Files under the type name the pointer registration of T with output and input text archives;
    /// a name that has registrations keeps its first ones. Always true.
    /// The type name is also filed for the class T, so getTypeNames finds it for a T.
    template <class T>
    bool registerArchiveTypes(const std::string& typeName)
    {
        fileClassName(std::type_index(typeid(T)), typeName);
        return fileArchiveTypes(
            typeName, [](boost::archive::text_oarchive& archive) { archive.template register_type<T>(); },
            [](boost::archive::text_iarchive& archive) { archive.template register_type<T>(); });
    }

    /// registerCreator, and only when that stored the creator, registerArchiveTypes<T>. The form of
    /// every start-up registration.
    template <class T, class AnyCreator>
    bool registerClass(const std::string& typeName, AnyCreator creator)
    {
        return registerCreator(typeName, std::move(creator)) && registerArchiveTypes<T>(typeName);
    }

    /// Calls every filed registration of that direction, in ascending byte order of the type names,
    /// whatever order they were filed in: the class numbers of a stored state follow this order.
    void registerTypes(boost::archive::text_oarchive& archive) const;
    void registerTypes(boost::archive::text_iarchive& archive) const;

    /// Calls the registration filed under one type name; nothing when it has none.
    void registerType(boost::archive::text_oarchive& archive, const std::string& typeName) const;
    void registerType(boost::archive::text_iarchive& archive, const std::string& typeName) const;

    /// Appends every type name that has archive registrations, in byte order.
    void getArchiveTypes(std::vector<std::string>& types) const;

    /// Appends every type name that has creators, in byte order; with a filter, only the names that
    /// the filter, read as a regular expression, matches in full. Throws
    /// vardun::com::exceptions::IllegalArgumentException for a filter that is no regular expression.
    void getTypes(std::vector<std::string>& types, const std::string& filter = std::string()) const;

    /// Appends the type names filed for the node's own class, in the order they were filed: how a
    /// node that exists already (read from a state) is named again, for its view.
    void getTypeNames(const ::processing::ProcessAdapter& node, std::vector<std::string>& names) const;

private:
    void fileClassName(std::type_index type, const std::string& typeName);
    bool fileArchiveTypes(const std::string& typeName, OutputRegistration output, InputRegistration input);
    // Files `store` into the name's entry unless the name already has its plain creator.
    bool fileCreator(const std::string& typeName, const std::function<void(Creators&)>& store);

    std::map<std::string, Creators> m_creators;
    std::map<std::string, OutputRegistration> m_outputRegistrations;
    std::map<std::string, InputRegistration> m_inputRegistrations;
    std::map<std::type_index, std::vector<std::string>> m_classNames;
};

}  // namespace kel::processing
