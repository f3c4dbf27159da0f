#pragma once
// What the hosting tests share: the test effects' paths, the effects' commands, a host information of
// either kind, and a recorder of an implementation's or node's property events.

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "processing/hosting/APluginImpl.h"
#include "support/FakeHostInfo.h"
#include "vardun/com/events/PropertyChanged.h"

namespace corvane::test {

inline std::string testPlugin(const std::string& name)
{
    return std::string(CORVANE_TEST_PLUGIN_DIR) + "/" + name + ".so";
}

inline const std::string kThreeBandEq = "/usr/lib/vst/3BandEQ-vst.so";
inline const std::string kKars = "/usr/lib/vst/Kars-vst.so";

/// Commands of the hosting test effect (tests/plugins/HostingTestEffect.cpp), sent with effVendorSpecific.
enum TestCommand : int {
    kAutomate = 1,
    kSizeWindow = 2,
    kSetLatency = 3,
    kSendNote = 4,
    kAskProduct = 5,
    kAskCanDo = 6,
    kCurrentIdAtEntry = 7,
    kSetParameterCount = 8,
    kEditorWindow = 9,
    kLastNote = 10,
    kAutomateOwnScale = 12,
    kAutomateBeforeTaking = 13,
};

/// A host information of the bridge program's kind (3) or the plug-in's (0).
class KindHostInfo : public FakeHostInfo {
public:
    explicit KindHostInfo(std::int32_t kind) : m_kind(kind) {}
    std::int32_t getHostType() override { return m_kind; }

private:
    std::int32_t m_kind;
};

/// Every property event a sender sends, as (name, event), in order.
struct PropertyLog {
    std::mutex mutex;
    std::vector<vardun::com::events::PropertyChanged> events;

    std::function<void(void*, const vardun::com::events::PropertyChanged&)> listener()
    {
        return [this](void*, const vardun::com::events::PropertyChanged& event) {
            const std::lock_guard<std::mutex> guard(mutex);
            events.push_back(event);
        };
    }
    int count(const std::string& name)
    {
        const std::lock_guard<std::mutex> guard(mutex);
        int n = 0;
        for (const auto& event : events)
            n += event.getName() == name ? 1 : 0;
        return n;
    }
    template <class T>
    std::pair<T, T> last(const std::string& name)
    {
        const std::lock_guard<std::mutex> guard(mutex);
        std::pair<T, T> values{};
        for (const auto& event : events)
            if (event.getName() == name)
                event.getValues(values);
        return values;
    }
};

}  // namespace corvane::test
