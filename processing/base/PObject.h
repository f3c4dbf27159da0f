#pragma once
// Named base of everything the graph owns (nodes, process adapters, parameters). Objects live in
// shared pointers and keep a weak reference to themselves; the graph marks the ones it owns so that
// no second graph takes them. The destructor announces the end with com::events::OnDestroy.

#include <memory>
#include <string>
#include <utility>

#include <boost/serialization/access.hpp>

#include "com/events/Event.h"
#include "processing/OwnedWhileReading.h"
#include "processing/base/BlockMemory.h"

namespace processing {

class PObject : public com::events::EventSender<com::events::OnDestroy> {
    CORVANE_OWNED_FROM_CONSTRUCTION

    /// Stores `name` as given (no trimming).
    explicit PObject(std::string name);
    PObject(const PObject&) = delete;
    PObject& operator=(const PObject&) = delete;
    /// Sends OnDestroy with this object as the sender, then releases the members.
    ~PObject() override;

    /// Recomputes what the object derives from the host's sample rate or block size; called by the
    /// graph's change transaction after the host settings changed. Empty here.
    virtual void hostSettingsChanged() {}

    /// Stores `name` with leading and trailing white space removed.
    void setName(const std::string& name);
    /// Stores `name` exactly as given (the model's rename keeps surrounding blanks).
    void setNameAsGiven(const std::string& name) { m_name = name; }
    const std::string& getName() const noexcept { return m_name; }

    /// This object as a shared pointer; empty when no shared pointer made by makeObject owns it.
    std::shared_ptr<PObject> getPtr() const { return m_self.lock(); }
    void setSelf(const std::weak_ptr<PObject>& self) { m_self = self; }

    bool isOwned() const noexcept { return m_owned; }
    void setOwned(bool owned) noexcept { m_owned = owned; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // Objects made with new (an archive's) come from the block memory as makeObject's do.
    static void* operator new(std::size_t size) { return BlockMemory::allocate(size); }
    static void operator delete(void* object, std::size_t size) noexcept { BlockMemory::release(object, size); }

private:
    friend class boost::serialization::access;
    PObject() = default;  // archives only

    std::weak_ptr<PObject> m_self;
    bool m_owned = false;
    std::string m_name;
};

/// Creates a T in a shared pointer and sets its self reference; every graph object is made this way,
/// in the block memory (object and count together).
template <class T, class... Args>
std::shared_ptr<T> makeObject(Args&&... args)
{
    auto object = std::allocate_shared<T>(BlockMemory::Allocator<T>(), std::forward<Args>(args)...);
    object->setSelf(object);
    return object;
}

}  // namespace processing
