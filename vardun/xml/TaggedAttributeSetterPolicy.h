#pragma once
// Attribute policy of XML2Object: attribute texts reach the objects through overloads of one virtual
// operation set(value, Tag) of their class, told apart by an empty tag struct declared in the class.
// Setters are filed by exact attribute name; several may share a name and run in filing order, each
// acting only on objects of its own class.
//
// Values: a std::string is the attribute text unchanged. Any other type starts as its zero value
// (ValueType{}) and is read from a "C"-locale string stream holding the text with
// readTaggedValue(stream, value, Tag()), found by argument-dependent lookup in the tag's namespace;
// the namespace that declares the tags provides it (usually forwarding to operator>>). A reader that
// does not accept the text leaves the start value, which is delivered.

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>

namespace vardun::xml {

template <class BaseType>
class TaggedAttributeSetterPolicy {
public:
    using BasePtr = std::shared_ptr<BaseType>;

    class IAttributeSetter {
    public:
        virtual void set(const BasePtr& object, const std::string& text) const = 0;
        virtual ~IAttributeSetter() = default;
    };

    template <class ValueType, class Tag, class Class>
    class AttributeSetter : public IAttributeSetter {
    public:
        void set(const BasePtr& object, const std::string& text) const override
        {
            const auto target = std::dynamic_pointer_cast<Class>(object);
            if (!target)
                return;
            if constexpr (std::is_same_v<ValueType, std::string>) {
                target->set(text, Tag());
            } else {
                ValueType value{};
                std::istringstream in(text);
                in.imbue(std::locale::classic());
                readTaggedValue(in, value, Tag());
                target->set(static_cast<const ValueType&>(value), Tag());
            }
        }
    };

    /// Files a setter under the name exactly as given (not lower-cased).
    template <class ValueType, class Tag, class Class>
    void registerAttribute(const std::string& name)
    {
        m_setters.emplace(name, std::make_unique<AttributeSetter<ValueType, Tag, Class>>());
    }

    /// Runs every setter filed under exactly this name, in filing order; nothing for an unknown name.
    void setAttribute(const BasePtr& object, const std::string& name, const std::string& text) const
    {
        const auto range = m_setters.equal_range(name);
        for (auto it = range.first; it != range.second; ++it)
            it->second->set(object, text);
    }

private:
    // Equal keys keep their insertion order.
    std::multimap<std::string, std::unique_ptr<IAttributeSetter>> m_setters;
};

}  // namespace vardun::xml
