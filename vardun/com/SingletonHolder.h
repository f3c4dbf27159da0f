#pragma once
// A process-wide object created with new on first use and destroyed at exit (or when the module is
// unloaded). A use after its destruction raises std::logic_error "Dead Reference Detected".
// Not guarded: the first call must not race with another thread.

#include <cstdlib>
#include <stdexcept>

namespace vardun::com {

template <typename T>
class SingletonHolder {
public:
    static T& instance()
    {
        if (s_instance == nullptr) {
            if (s_destroyed)
                throw std::logic_error("Dead Reference Detected");
            s_instance = new T();
            std::atexit(&destroy);
        }
        return *s_instance;
    }

private:
    static void destroy()
    {
        delete s_instance;
        s_instance = nullptr;
        s_destroyed = true;
    }

    static inline T* s_instance = nullptr;
    static inline bool s_destroyed = false;
};

}  // namespace vardun::com
