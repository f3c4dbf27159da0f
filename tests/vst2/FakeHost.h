#pragma once
// A host callback for in-process tests of effects: records every call and answers a few. An effect
// may call its host from any thread (the timer worker reports a new delay): calls are recorded under
// a lock, and a test reads `calls` once the effect's threads are quiet.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/vst2/Vst2.h"

namespace corvane::test {

class FakeHost {
public:
    struct Call {
        std::int32_t opcode;
        std::int32_t index;
        std::intptr_t value;
        float opt;
        std::string text;
    };

    FakeHost() { s_current = this; }
    ~FakeHost() { s_current = nullptr; }

    /// The callback to hand an effect; it answers for the FakeHost constructed last.
    static platform::vst2::HostCallback callback() { return &entry; }

    std::vector<Call> calls;
    std::set<std::string> canDo;
    bool answersTime = false;
    std::intptr_t version = platform::vst2::kVstVersion;
    platform::vst2::VstTimeInfo time{};

    std::vector<std::int32_t> opcodes() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::int32_t> result;
        for (const auto& call : calls)
            result.push_back(call.opcode);
        return result;
    }
    /// Forgets the calls so far; safe while the effect calls from another thread.
    void clearCalls()
    {
        std::lock_guard lock(m_mutex);
        calls.clear();
    }
    int count(std::int32_t opcode) const
    {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const auto& call : calls)
            n += call.opcode == opcode ? 1 : 0;
        return n;
    }

private:
    static std::intptr_t entry(platform::vst2::AEffect*, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                               void* ptr, float opt)
    {
        auto* self = s_current.load();
        if (self == nullptr)
            return 0;
        std::string text = opcode == platform::vst2::audioMasterCanDo && ptr ? static_cast<const char*>(ptr) : "";
        std::lock_guard lock(self->m_mutex);
        self->calls.push_back({opcode, index, value, opt, text});
        switch (opcode) {
        case platform::vst2::audioMasterVersion: return self->version;
        case platform::vst2::audioMasterCanDo: return self->canDo.count(text) ? 1 : 0;
        case platform::vst2::audioMasterGetTime: return self->answersTime ? reinterpret_cast<std::intptr_t>(&self->time) : 0;
        case platform::vst2::audioMasterSizeWindow: return 1;
        default: return 0;
        }
    }

    mutable std::mutex m_mutex;  // guards `calls` while the effect calls from several threads
    static inline std::atomic<FakeHost*> s_current{nullptr};
};

}  // namespace corvane::test
