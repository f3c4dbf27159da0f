#pragma once
// What the VST 3 test bundles share, on our own interface layer: reference counting, the class
// factory over a table of classes (all three factory versions; with VST3TEST_UNICODE_ONLY it
// describes its classes only in UTF-16, as some factories do), a message object for connection
// points, and the test hooks each bundle exports (counters and a log the tests read, commands the
// tests send).

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IBStream.h"
#include "platform/vst3/IComponent.h"
#include "platform/vst3/IConnectionPoint.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/IPlugView.h"
#include "platform/vst3/IPluginFactory.h"
#include "platform/vst3/Vst3Strings.h"

namespace corvane::vst3test {

using namespace platform::vst3;

// ---- Test hooks -------------------------------------------------------------------------------

struct Record {
    std::mutex mutex;
    std::map<std::string, std::int64_t> counters;
    std::string log;
};

inline Record& record()
{
    static Record r;
    return r;
}
inline void count(const std::string& name, std::int64_t by = 1)
{
    const std::lock_guard<std::mutex> guard(record().mutex);
    record().counters[name] += by;
}
inline void setValue(const std::string& name, std::int64_t value)
{
    const std::lock_guard<std::mutex> guard(record().mutex);
    record().counters[name] = value;
}
inline void log(const std::string& line)
{
    const std::lock_guard<std::mutex> guard(record().mutex);
    record().log += line + ";";
}

/// The bundle's own commands (defined by each bundle).
std::int64_t testCommand(const std::string& name, std::int64_t a, std::int64_t b);

// ---- Objects ----------------------------------------------------------------------------------

template <class Interface>
bool answer(const TUID iid, Interface* self, void** object)
{
    if (!Interface::iid.matches(iid))
        return false;
    *object = self;
    return true;
}

/// Reference counting of a plug-in object; the object deletes itself at 0.
class Counted {
public:
    virtual ~Counted() = default;
    uint32 addReference() { return ++m_references; }
    uint32 releaseReference()
    {
        const uint32 left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<uint32> m_references{1};
};

#define VST3TEST_COUNTED                                      \
    uint32 addRef() override { return addReference(); }       \
    uint32 release() override { return releaseReference(); }

/// A message with integer attributes, sent between component and controller.
class Message final : public IMessage, public IAttributeList, public Counted {
public:
    VST3TEST_COUNTED
    tresult queryInterface(const TUID iid, void** object) override
    {
        if (answer<IMessage>(iid, this, object) || answer<FUnknown>(iid, static_cast<IMessage*>(this), object)) {
            addRef();
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    FIDString getMessageID() override { return m_id.c_str(); }
    void setMessageID(FIDString id) override { m_id = id != nullptr ? id : ""; }
    IAttributeList* getAttributes() override { return this; }
    tresult setInt(AttrID id, int64 value) override
    {
        m_ints[id] = value;
        return kResultOk;
    }
    tresult getInt(AttrID id, int64& value) override
    {
        auto found = m_ints.find(id);
        if (found == m_ints.end())
            return kResultFalse;
        value = found->second;
        return kResultOk;
    }
    tresult setFloat(AttrID, double) override { return kNotImplemented; }
    tresult getFloat(AttrID, double&) override { return kNotImplemented; }
    tresult setString(AttrID, const char16*) override { return kNotImplemented; }
    tresult getString(AttrID, char16*, uint32) override { return kNotImplemented; }
    tresult setBinary(AttrID, const void*, uint32) override { return kNotImplemented; }
    tresult getBinary(AttrID, const void*&, uint32&) override { return kNotImplemented; }

private:
    std::string m_id;
    std::map<std::string, int64> m_ints;
};

// ---- Factory ----------------------------------------------------------------------------------

struct ClassEntry {
    InterfaceId cid;
    const char* category;
    const char* name;
    std::function<FUnknown*(const TUID iid, void** object)> create;  // answers kResultOk via object
    const char* subCategories = "";
};

/// The bundle's class table (defined by each bundle).
const std::vector<ClassEntry>& classTable();
/// Every bundle's vendor.
inline const char* vendorName()
{
    return "Corvane Tests";
}

class Factory final : public IPluginFactory3 {
public:
#ifdef VST3TEST_UNICODE_ONLY
    static constexpr bool kUnicodeOnly = true;
#else
    static constexpr bool kUnicodeOnly = false;
#endif

    tresult queryInterface(const TUID iid, void** object) override
    {
        if (answer<IPluginFactory>(iid, this, object) || answer<IPluginFactory2>(iid, this, object) ||
            answer<IPluginFactory3>(iid, this, object) || answer<FUnknown>(iid, static_cast<FUnknown*>(this), object))
            return kResultOk;
        *object = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override
    {
        count("factory-release");
        return 1;
    }
    tresult getFactoryInfo(PFactoryInfo* info) override
    {
        std::memset(info, 0, sizeof(*info));
        std::strncpy(info->vendor, vendorName(), sizeof(info->vendor) - 1);
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    }
    int32 countClasses() override { return static_cast<int32>(classTable().size()); }
    tresult getClassInfo(int32 index, PClassInfo* info) override
    {
        if (kUnicodeOnly || index < 0 || index >= countClasses())
            return kUnicodeOnly ? kNotImplemented : kInvalidArgument;
        const auto& entry = fillCommon(index, info);
        std::strncpy(info->name, entry.name, sizeof(info->name) - 1);
        return kResultOk;
    }
    tresult getClassInfo2(int32 index, PClassInfo2* info) override
    {
        if (kUnicodeOnly || index < 0 || index >= countClasses())
            return kUnicodeOnly ? kNotImplemented : kInvalidArgument;
        const auto& entry = fillCommon(index, info);
        std::strncpy(info->name, entry.name, sizeof(info->name) - 1);
        std::strncpy(info->subCategories, entry.subCategories, sizeof(info->subCategories) - 1);
        std::strncpy(info->vendor, vendorName(), sizeof(info->vendor) - 1);
        return kResultOk;
    }
    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override
    {
        if (index < 0 || index >= countClasses())
            return kInvalidArgument;
        const auto& entry = fillCommon(index, info);
        toUtf16(entry.name, info->name, 64);
        std::strncpy(info->subCategories, entry.subCategories, sizeof(info->subCategories) - 1);
        toUtf16(vendorName(), info->vendor, 64);
        return kResultOk;
    }
    tresult setHostContext(FUnknown*) override { return kResultOk; }

private:
    /// Clears any of the three descriptions and fills what they share: id, cardinality, category.
    template <class Info>
    static const ClassEntry& fillCommon(int32 index, Info* info)
    {
        const auto& entry = classTable()[static_cast<std::size_t>(index)];
        std::memset(info, 0, sizeof(*info));
        std::memcpy(info->cid, entry.cid.bytes, sizeof(TUID));
        info->cardinality = PClassInfo::kManyInstances;
        std::strncpy(info->category, entry.category, sizeof(info->category) - 1);
        return entry;
    }

public:
    tresult createInstance(FIDString cid, FIDString iid, void** object) override
    {
        *object = nullptr;
        for (const auto& entry : classTable()) {
            if (!entry.cid.matches(cid))
                continue;
            count(std::string("create:") + entry.name);
            FUnknown* made = entry.create(iid, object);
            if (made == nullptr)
                return kNoInterface;
            return kResultOk;
        }
        return kInvalidArgument;
    }
};

/// Makes a T and answers `iid` from it; the new object is released when it does not answer.
template <class T>
FUnknown* makeAnswering(const TUID iid, void** object)
{
    auto* made = new T();
    FUnknown* unknown = made->asUnknown();
    if (unknown->queryInterface(iid, object) != kResultOk) {
        unknown->release();
        return nullptr;
    }
    unknown->release();  // the query holds the caller's reference
    return unknown;
}

/// Fills `bus` for bus `index` of `count` (a main bus, active by default); false outside them.
inline bool fillBusInfo(int32 type, int32 direction, int32 index, int32 count, int32 channels, const char* name, BusInfo& bus)
{
    if (index < 0 || index >= count)
        return false;
    std::memset(&bus, 0, sizeof(bus));
    bus.mediaType = type;
    bus.direction = direction;
    bus.channelCount = channels;
    toUtf16(name, bus.name, 128);
    bus.busType = kMain;
    bus.flags = BusInfo::kDefaultActive;
    return true;
}

/// Reads exactly `size` bytes; false when the stream ends earlier.
inline bool readAll(IBStream* stream, void* buffer, int32 size)
{
    int32 read = 0;
    return stream != nullptr && stream->read(buffer, size, &read) == kResultOk && read == size;
}
inline bool writeAll(IBStream* stream, const void* buffer, int32 size)
{
    int32 written = 0;
    return stream != nullptr && stream->write(const_cast<void*>(buffer), size, &written) == kResultOk && written == size;
}

}  // namespace corvane::vst3test

// The module's exports: the factory, the entry and exit, and the test hooks.
#define VST3TEST_EXPORTS                                                                                   \
    extern "C" {                                                                                           \
    __attribute__((visibility("default"))) platform::vst3::IPluginFactory* GetPluginFactory()             \
    {                                                                                                      \
        static corvane::vst3test::Factory factory;                                                         \
        corvane::vst3test::count("GetPluginFactory");                                                      \
        return &factory;                                                                                   \
    }                                                                                                      \
    __attribute__((visibility("default"))) bool ModuleEntry(void*)                                         \
    {                                                                                                      \
        corvane::vst3test::count("ModuleEntry");                                                           \
        return true;                                                                                       \
    }                                                                                                      \
    __attribute__((visibility("default"))) bool ModuleExit()                                               \
    {                                                                                                      \
        corvane::vst3test::count("ModuleExit");                                                            \
        return true;                                                                                       \
    }                                                                                                      \
    __attribute__((visibility("default"))) std::int64_t corvaneTestQuery(const char* name)                \
    {                                                                                                      \
        auto& r = corvane::vst3test::record();                                                             \
        const std::lock_guard<std::mutex> guard(r.mutex);                                                  \
        auto found = r.counters.find(name);                                                                \
        return found == r.counters.end() ? 0 : found->second;                                              \
    }                                                                                                      \
    __attribute__((visibility("default"))) int corvaneTestLog(char* buffer, int size)                      \
    {                                                                                                      \
        auto& r = corvane::vst3test::record();                                                             \
        const std::lock_guard<std::mutex> guard(r.mutex);                                                  \
        const int n = static_cast<int>(std::min<std::size_t>(r.log.size(), static_cast<std::size_t>(size))); \
        std::memcpy(buffer, r.log.data(), static_cast<std::size_t>(n));                                    \
        return n;                                                                                          \
    }                                                                                                      \
    __attribute__((visibility("default"))) std::int64_t corvaneTestCommand(const char* name, std::int64_t a, \
                                                                          std::int64_t b)                  \
    {                                                                                                      \
        return corvane::vst3test::testCommand(name, a, b);                                                 \
    }                                                                                                      \
    }
