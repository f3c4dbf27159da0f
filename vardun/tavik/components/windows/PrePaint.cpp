#include "vardun/tavik/components/windows/PrePaint.h"

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <mutex>

namespace vardun::tavik::components {

namespace {

// The filed work by the order of filing. A piece is held through a shared pointer so that one cut
// while it runs (by itself or by an earlier piece) ends only after its run.
struct Registry {
    // Guards the map and the key counter; any thread that files or cuts takes it, and the window
    // thread holds it through a run. Recursive: a piece may file or cut work.
    std::recursive_mutex lock;
    std::map<std::uint64_t, std::shared_ptr<const PrePaint::Work>> works;
    std::uint64_t lastKey = 0;
};

Registry& registry()
{
    static Registry s_registry;
    return s_registry;
}

void logFailure(const char* detail)
{
    std::fprintf(stderr, "work before a paint failed: %s\n", detail);
}

}  // namespace

PrePaint::Filing& PrePaint::Filing::operator=(Filing&& other) noexcept
{
    if (this != &other) {
        cut();
        m_key = other.m_key;
        other.m_key = 0;
    }
    return *this;
}

void PrePaint::Filing::cut() noexcept
{
    if (m_key == 0)
        return;
    auto& files = registry();
    std::shared_ptr<const Work> cutOut;  // released after the lock, should it be the last owner
    {
        std::lock_guard guard(files.lock);
        auto found = files.works.find(m_key);
        if (found != files.works.end()) {
            cutOut = std::move(found->second);
            files.works.erase(found);
        }
    }
    m_key = 0;
}

PrePaint::Filing PrePaint::file(Work work)
{
    auto piece = std::make_shared<const Work>(std::move(work));
    auto& files = registry();
    std::lock_guard guard(files.lock);
    const std::uint64_t key = ++files.lastKey;
    files.works.emplace(key, std::move(piece));
    return Filing(key);
}

void PrePaint::run()
{
    auto& files = registry();
    std::lock_guard guard(files.lock);
    // By key, looked up again after each piece: a piece may have filed or cut work meanwhile.
    std::uint64_t last = 0;
    for (auto next = files.works.begin(); next != files.works.end(); next = files.works.upper_bound(last)) {
        last = next->first;
        const std::shared_ptr<const Work> piece = next->second;
        try {
            if (*piece)
                (*piece)();
        } catch (const std::exception& e) {
            logFailure(e.what());
        } catch (...) {
            logFailure("unknown exception");
        }
    }
}

std::size_t PrePaint::filedCount()
{
    auto& files = registry();
    std::lock_guard guard(files.lock);
    return files.works.size();
}

}  // namespace vardun::tavik::components
