#pragma once
// A generic reader that turns an XML document into a tree of objects of one base type. Classes are
// filed by tag (matched case-insensitively), attribute setters by attribute name (exactly); what the
// reader does with them is set by four policies, each a template on the base type:
//   CreatorPolicy<T>        create() of one class (SharedWithClosure<C>::Creator),
//   AddObjectPolicy<B>      addObject(parent, child) (DefaultAddObject),
//   XmlTextSetterPolicy<B>  setObjectText(object, text) (DefaultXmlTextSetter),
//   AttributeSetterPolicy<B> setAttribute(object, name, text) (TaggedAttributeSetterPolicy).
// For each element: the object is made (or given), the children are built and joined in document
// order, then the attributes are set in document order, then the leading text is handed over, and
// finally objectCreated is emitted: the signal order is the post-order of the tree.
//
// Used by one thread at a time. The reader owns its factories and setters; a slot connected to
// objectCreated stays connected until the reader is destroyed.

#include "vardun/xml/Document.h"

#include <boost/signals2/signal.hpp>

#include <locale>
#include <memory>
#include <string>
#include <unordered_map>

namespace vardun::xml {

template <class BaseType, template <class> class CreatorPolicy, template <class> class AddObjectPolicy,
          template <class> class XmlTextSetterPolicy, template <class> class AttributeSetterPolicy>
class XML2Object : public AttributeSetterPolicy<BaseType>,
                   public CreatorPolicy<BaseType>,
                   public AddObjectPolicy<BaseType>,
                   public XmlTextSetterPolicy<BaseType> {
public:
    using BasePtr = std::shared_ptr<BaseType>;
    using Closure = typename CreatorPolicy<BaseType>::Closure;
    using ObjectCreated = boost::signals2::signal<void(const BasePtr&, const std::string&)>;

    class IObjectFactory {
    public:
        virtual BasePtr create() const = 0;
        virtual ~IObjectFactory() = default;
    };

    template <class T>
    class ObjectFactory : public IObjectFactory {
    public:
        explicit ObjectFactory(Closure* cell) { m_creator.setClosureCell(cell); }
        BasePtr create() const override { return m_creator.create(); }

    private:
        CreatorPolicy<T> m_creator;
    };

    XML2Object() = default;
    XML2Object(const XML2Object&) = delete;
    XML2Object& operator=(const XML2Object&) = delete;
    virtual ~XML2Object() = default;

    /// Files T under the lower-cased tag; a tag already filed keeps its first class.
    template <class T>
    void registerObject(const std::string& tag)
    {
        m_factories.try_emplace(toLower(tag), std::make_unique<ObjectFactory<T>>(this->getClosureCell()));
    }

    void setClosure(const Closure& closure) { CreatorPolicy<BaseType>::setClosure(closure); }

    boost::signals2::connection connectObjectCreated(const typename ObjectCreated::slot_type& slot)
    {
        return m_objectCreated.connect(slot);
    }

    /// Parses the text ("Error parsing xml." on failure) and builds it with root as the document
    /// element's object.
    BasePtr buildStringWithRoot(const std::string& text, const BasePtr& root)
    {
        Document document;
        document.parse(text);
        return buildDocument(document, root);
    }

    /// Loads the file ("Couldn't load " + name on failure) and builds it like buildStringWithRoot.
    BasePtr buildFileWithRoot(const std::string& fileName, const BasePtr& root)
    {
        Document document;
        document.loadFile(fileName);
        return buildDocument(document, root);
    }

    /// Builds the document element (raises XmlException when there is none) with root as its object.
    BasePtr buildDocument(const Document& document, const BasePtr& root)
    {
        return buildElement(document.getFirstChildElement(), root);
    }

    /// The element's object (given, else created by its tag) with its subtree; empty when the tag is
    /// not filed, in which case nothing of the subtree is built.
    BasePtr buildElement(const Element& element, const BasePtr& given)
    {
        BasePtr object = given ? given : createObject(element);
        if (!object)
            return object;
        for (const Element& childElement : element.getChildElements()) {
            if (BasePtr child = buildElement(childElement, BasePtr()))
                this->addObject(object, child);
        }
        for (const auto& [name, value] : element.getAttributes())
            this->setAttribute(object, name, value);
        this->setObjectText(object, element.getLeadingText());
        m_objectCreated(object, element.getTagName());
        return object;
    }

    /// A new object of the class filed under the element's lower-cased tag; empty when none is.
    BasePtr createObject(const Element& element) const
    {
        const auto found = m_factories.find(toLower(element.getTagName()));
        return found == m_factories.end() ? BasePtr() : found->second->create();
    }

private:
    static std::string toLower(std::string text)
    {
        const std::locale locale;
        for (char& c : text)
            c = std::tolower(c, locale);
        return text;
    }

    ObjectCreated m_objectCreated;
    std::unordered_map<std::string, std::unique_ptr<IObjectFactory>> m_factories;
};

}  // namespace vardun::xml
