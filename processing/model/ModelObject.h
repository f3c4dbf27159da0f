#pragma once
// Base of every model object: the handle through which the editor, the browsers and the scripts see
// one processor, input, output, parameter or connection of the processing graph. Model objects live
// in shared pointers made by each class's static create (which stores the weak self reference); the
// graph never points back at them.
//
// Removal protocol: remove(controller) first asks the remove listeners through notifyRemove; any
// listener answering false stops it. Only then does removeFrom ask the controller (the graph) for the
// removal that fits the object's kind, and only when the graph agreed are the removed listeners (the
// circuit view's) told, through notifyRemoved: what shows the object follows the graph's decision.
//
// Threads: the window thread and script calls. The object takes no lock; the remove signal guards its
// own listener list.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/serialization/access.hpp>
#include <boost/serialization/assume_abstract.hpp>
#include <boost/signals2/signal.hpp>

namespace kel::processing {

class IModelController;
class ParameterAdapter;

/// Combines the remove listeners' answers: false at the first listener that answers false (later
/// listeners are not called), true when there was at least one listener and all answered true.
struct BooleanCombiner {
    using result_type = bool;

    template <class InputIterator>
    bool operator()(InputIterator first, InputIterator last) const
    {
        bool result = false;
        for (; first != last; ++first) {
            if (!*first)
                return false;
            result = true;
        }
        return result;
    }
};

class ModelObject {
public:
    using RemoveListener = std::function<bool(std::shared_ptr<ModelObject>)>;
    using RemoveSignal = boost::signals2::signal<bool(std::shared_ptr<ModelObject>), BooleanCombiner>;
    using RemovedListener = std::function<void(std::shared_ptr<ModelObject>)>;
    using RemovedSignal = boost::signals2::signal<void(std::shared_ptr<ModelObject>)>;
    using ParameterList = std::vector<std::shared_ptr<ParameterAdapter>>;

    ModelObject();
    ModelObject(const ModelObject&) = delete;
    ModelObject& operator=(const ModelObject&) = delete;

    /// The removal that fits this kind of object, through the controller (double dispatch). False
    /// for an empty controller.
    virtual bool removeFrom(std::shared_ptr<IModelController> controller) = 0;
    /// Renames what the object stands for; nothing here.
    virtual void setName(const std::string& name);
    /// Empty here.
    virtual std::string getName() const;
    /// Asks the remove listeners; true when there are none (or none left alive) or all agree.
    /// Throws vardun::com::exceptions::IllegalStateException "Null Pointer Exception." when no
    /// shared pointer owns the object (made by plain construction and not yet given its self).
    virtual bool notifyRemove();
    /// Connects a listener at the end of the remove signal; it ends by itself once `tracked` is
    /// gone. An empty listener is refused with a connection that is not connected.
    virtual boost::signals2::connection addRemoveListener(RemoveListener listener, std::weak_ptr<void> tracked);
    virtual boost::signals2::connection addRemoveListener(RemoveListener listener);
    /// Tells the removed listeners that the graph has let the object go; objects that go with it
    /// (a processor's inputs, outputs and parameters) are told as well.
    virtual void notifyRemoved();
    /// Connects a listener that hears of the object once its removal is done. An empty listener is
    /// refused with a connection that is not connected.
    virtual boost::signals2::connection addRemovedListener(RemovedListener listener);
    /// notifyRemove, then removeFrom when every listener agreed, then notifyRemoved when the
    /// controller agreed; answers whether the object was removed. False, asking nobody, for an empty
    /// controller. Exceptions of listeners and of the controller pass unchanged.
    virtual bool remove(std::shared_ptr<IModelController> controller);
    virtual ~ModelObject();
    /// Adds the names of the object's parameter groups; nothing here.
    virtual void getParameterGroups(std::set<std::string>& groups) const;
    /// Appends the parameter adapters filed under `group` ("*": all of them); nothing here.
    virtual void getParameters(const std::string& group, ParameterList& parameters) const;

protected:
    /// Stores the self reference; each class's create calls it right after making the shared pointer.
    void setSelf(const std::weak_ptr<ModelObject>& self) { m_self = self; }
    std::shared_ptr<ModelObject> getSelf() const { return m_self.lock(); }

    /// Makes a T in a shared pointer and gives it its self reference.
    template <class T, class... Args>
    static std::shared_ptr<T> makeModelObject(Args&&... args)
    {
        std::shared_ptr<T> object(new T(std::forward<Args>(args)...));
        object->setSelf(object);
        return object;
    }

    friend class boost::serialization::access;
    /// The self reference, written as the shared pointer it yields; reading ties it to the shared
    /// ownership through which the object itself was read. Listeners are not stored.
    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

private:
    // Destroyed in reverse: the signals (ending every listener's connection) before the self.
    std::weak_ptr<ModelObject> m_self;
    RemoveSignal m_removeSignal;
    RemovedSignal m_removedSignal;
};

}  // namespace kel::processing

BOOST_SERIALIZATION_ASSUME_ABSTRACT(kel::processing::ModelObject)
