#pragma once
// What a context may keep of one shape between its drawings: the pixels its fill or its stroke
// covers, as a drawing context worked them out, with everything they depend on. A caller that draws
// the same outline again and again (a port's ring at every step of a sequencer) hands the same
// object to each fill or stroke; the context then lays the colour through the kept coverage instead
// of working the outline out anew, which costs cairo several microseconds for every curve.
//
// The caller says when the outline itself changes (forget); the context checks everything else (the
// transformation, the line, the fill rule) at every drawing. Window thread only, as the contexts.

#include <memory>

namespace vardun::tavik {

class ShapeCoverage {
public:
    /// A context's own record: its picture and what it was made under.
    struct Kept {
        virtual ~Kept() = default;
    };

    /// The outline changed: nothing kept holds for it any longer.
    void forget() noexcept { m_kept.reset(); }
    Kept* kept() const noexcept { return m_kept.get(); }
    void keep(std::unique_ptr<Kept> kept) noexcept { m_kept = std::move(kept); }

private:
    std::unique_ptr<Kept> m_kept;
};

}  // namespace vardun::tavik
