#pragma once
// A host-side object of one interface with an atomic reference count: it starts with one reference
// for its creator, answers FUnknown and its interface, and deletes itself at the last release.

#include <atomic>

#include "platform/vst3/Vst3Base.h"

namespace platform::vst3 {

template <class Interface>
class CountedObject : public Interface {
public:
    tresult queryInterface(const TUID iid, void** object) override
    {
        if (object == nullptr)
            return kInvalidArgument;
        if (FUnknown::iid.matches(iid) || Interface::iid.matches(iid)) {
            addRef();
            *object = static_cast<Interface*>(this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return m_references.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32 release() override
    {
        const uint32 left = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    CountedObject() = default;
    virtual ~CountedObject() = default;

private:
    std::atomic<uint32> m_references{1};
};

}  // namespace platform::vst3
