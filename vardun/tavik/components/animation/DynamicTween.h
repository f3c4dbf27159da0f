#pragma once
// The tween curve of animations, chosen at run time: the value at elapsed time t of a move from b by
// c over d milliseconds, linear or as an ease-in of power 2, 4 or 5. The kind may be changed on one
// thread while an animation evaluates it on another.

#include <atomic>
#include <string>

namespace vardun::tavik::components::defaultTweens {

template <class T>
class DynamicTween {
public:
    enum Kind { kLinear = 0, kQuadratic = 1, kQuartic = 2, kQuintic = 3 };

    /// The curve's value; callers keep 0 <= t < d. A kind outside 0..3 gives 0.
    T tween(T b, int d, T c, int t) const noexcept { return curve(getTweenKind(), b, d, c, t); }

    static T curve(int kind, T b, int d, T c, int t) noexcept
    {
        if (kind == kLinear)
            return (T(t) * c) / T(d) + b;
        if (kind < kLinear || kind > kQuintic)
            return T(0);
        const T r = T(t) / T(d);
        T product = r * (r * c);
        if (kind >= kQuartic)
            product = r * (r * product);
        if (kind == kQuintic)
            product = r * product;
        return T(b + product);
    }

    int getTweenKind() const noexcept { return m_kind.load(std::memory_order_relaxed); }
    void setTweenKind(int kind) noexcept { m_kind.store(kind, std::memory_order_relaxed); }

    /// "lin", "quad", "quart" or "quint"; any other name leaves the kind as it is.
    void setTweenType(const std::string& name) noexcept
    {
        for (int kind = kLinear; kind <= kQuintic; ++kind)
            if (name == kindName(kind))
                setTweenKind(kind);
    }
    std::string getTweenName() const { return kindName(getTweenKind()); }

    /// The name of a kind; "Undefined" outside 0..3.
    static const char* kindName(int kind) noexcept
    {
        switch (kind) {
        case kLinear:
            return "lin";
        case kQuadratic:
            return "quad";
        case kQuartic:
            return "quart";
        case kQuintic:
            return "quint";
        default:
            return "Undefined";
        }
    }

private:
    std::atomic<int> m_kind{kLinear};
};

}  // namespace vardun::tavik::components::defaultTweens
