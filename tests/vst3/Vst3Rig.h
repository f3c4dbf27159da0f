#pragma once
// What the VST 3 tests share: the test bundles' paths and a handle on a loaded bundle's test hooks
// (its counters, its log and its commands; see tests/plugins/vst3/Vst3TestKit.h).

#include <dlfcn.h>

#include <cstdint>
#include <string>

#include "processing/pluginTypes/OS_VSTPlugNode3x.h"

namespace corvane::test {

inline std::string testBundle(const std::string& name)
{
    return std::string(CORVANE_TEST_PLUGIN_DIR) + "/" + name + ".vst3";
}

/// The hooks of a bundle; the bundle's module stays loaded while this lives.
class BundleHooks {
public:
    explicit BundleHooks(const std::string& name)
    {
        const auto file = ::processing::OS_VSTPlugNode3x::moduleFileOf(testBundle(name));
        m_handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle != nullptr) {
            m_query = reinterpret_cast<Query>(dlsym(m_handle, "corvaneTestQuery"));
            m_log = reinterpret_cast<Log>(dlsym(m_handle, "corvaneTestLog"));
            m_command = reinterpret_cast<Command>(dlsym(m_handle, "corvaneTestCommand"));
        }
    }
    ~BundleHooks()
    {
        if (m_handle != nullptr)
            dlclose(m_handle);
    }
    BundleHooks(const BundleHooks&) = delete;
    BundleHooks& operator=(const BundleHooks&) = delete;

    bool valid() const { return m_query != nullptr && m_log != nullptr && m_command != nullptr; }
    std::int64_t query(const std::string& name) const { return m_query(name.c_str()); }
    std::int64_t command(const std::string& name, std::int64_t a = 0, std::int64_t b = 0) const
    {
        return m_command(name.c_str(), a, b);
    }
    std::string log() const
    {
        char buffer[8192];
        return std::string(buffer, static_cast<std::size_t>(m_log(buffer, sizeof(buffer))));
    }

private:
    using Query = std::int64_t (*)(const char*);
    using Log = int (*)(char*, int);
    using Command = std::int64_t (*)(const char*, std::int64_t, std::int64_t);
    void* m_handle = nullptr;
    Query m_query = nullptr;
    Log m_log = nullptr;
    Command m_command = nullptr;
};

}  // namespace corvane::test
