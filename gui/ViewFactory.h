#pragma once
// The process-wide registry of the circuit's node views: a creator per view key (group "." type, as
// in "internal.Volume" or "vst2x.Plugin") that makes a new processor node, and, per registered key,
// the pair of archive registrars that announce its component class to the text archives of the
// plug-in state. The start-up block of ViewFactory.cpp files the nineteen processor keys while the
// module loads; nothing is removed afterwards.
//
// Threads: registration runs in the module's static initialisation; createView and getTypeNames on
// the window thread; registerArchiveTypes on the thread that writes or reads the state. After
// start-up the contents are fixed, so these only read.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/unordered_map.hpp>

namespace boost::archive {
class text_oarchive;
class text_iarchive;
}  // namespace boost::archive

namespace kel::gui {

namespace components {
class KelProcessorNode;
}

class ViewFactory {
public:
    using ViewCreator = std::function<std::shared_ptr<components::KelProcessorNode>()>;
    using OutputRegistrar = std::function<void(boost::archive::text_oarchive&)>;
    using InputRegistrar = std::function<void(boost::archive::text_iarchive&)>;

    ViewFactory();
    ~ViewFactory();

    /// The process-wide factory, made on first use; std::logic_error "Dead Reference Detected" after
    /// the module's end destroyed it.
    static ViewFactory& instance();

    /// A new node for the object address `name` (domain "gui"; a count pair or an argument is
    /// ignored). Raises IllegalArgumentException "<name> not found" for text that is no address,
    /// another domain or a key that is not filed; the factory is unchanged then.
    std::shared_ptr<components::KelProcessorNode> createView(const std::string& name) const;

    /// Files `creator` under `key` and, for a new key, the archive registrars of `Component`.
    /// False (nothing changed) when the key is taken: the first registration stays.
    template <class Component>
    bool registerClass(const std::string& key, ViewCreator creator)
    {
        if (!m_creators.emplace(key, std::move(creator)).second)
            return false;
        return registerArchiveType<Component>();
    }

    /// Appends the registrars of `Component` to both lists. Always true. (Instantiated where the text
    /// archives are complete types: ViewFactory.cpp, or a test that includes their headers.)
    template <class Component>
    bool registerArchiveType()
    {
        m_outputRegistrars.push_back([](auto& archive) { archive.template register_type<Component>(); });
        m_inputRegistrars.push_back([](auto& archive) { archive.template register_type<Component>(); });
        return true;
    }

    /// Runs the registrars of the archive's direction, first to last.
    void registerArchiveTypes(boost::archive::text_oarchive& archive) const;
    void registerArchiveTypes(boost::archive::text_iarchive& archive) const;

    /// Appends every key in the map's order (unsorted: callers sort).
    void getTypeNames(std::vector<std::string>& names) const;
    std::size_t getRegistrarCount() const { return m_outputRegistrars.size(); }

private:
    boost::unordered_map<std::string, ViewCreator> m_creators;
    std::vector<OutputRegistrar> m_outputRegistrars;
    std::vector<InputRegistrar> m_inputRegistrars;
};

namespace components {

/// Files the plug-in node's creator under the seven plug-in keys in their order, stopping at the
/// first key that is taken; true when all were new.
bool registerPluginViews();
/// Files the node class of the processor kind `Tag` (a processorTypes tag) under its keys and its
/// look row; false, at the first key that is taken, or for a built-in tag whose class has no engine
/// row. Defined in gui/ProcessorKindRegistration.h.
template <class Tag>
bool registerProcessorView();
/// The start-up chain: every kind of processorTypes::Kinds in its order (the plug-in views first),
/// each only while every earlier step was true. Running it again changes nothing.
bool registerViewTypes();

}  // namespace components

}  // namespace kel::gui
