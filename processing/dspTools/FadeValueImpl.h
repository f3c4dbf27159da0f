#pragma once
// A value that moves from where it is to a target over a number of samples along the curve of its
// policy (Tweens): the gain of the volume processor and of every switch or step channel, the level
// of the envelope. A plain value type, copied and archived with its owner.
//
// Threads: the fade has no lock. Its owner advances it on the audio thread and retargets it either on
// that thread or while the audio thread does not run it; owners whose retargets come from other
// threads hand the new target over at the start of a block (Volume, Switch).

#include <cmath>

#include <boost/serialization/access.hpp>
#include <boost/serialization/base_object.hpp>

#include "com/ArchiveFloat.h"
#include "processing/OwnedWhileReading.h"

namespace processing {

template <class Policy>
class FadeValueImpl : public Policy {
    CORVANE_OWNED_FROM_CONSTRUCTION

    /// Linear, duration 1, every value 0.
    FadeValueImpl() = default;
    /// Current value v; start and target v as well when v is above 0.
    explicit FadeValueImpl(float v) : m_current(v)
    {
        if (v > 0.f)
            m_start = m_target = v;
    }

    /// One sample: the curve at the present position while position < duration (then the position
    /// moves on by 1), else the target. The value becomes the current one. Audio thread.
    float next() noexcept
    {
        float value;
        if (m_duration <= m_position) {
            value = m_target;
        } else {
            const float t = m_position;
            m_position = t + 1.f;
            value = this->tween(m_start, m_duration, m_change, t);
        }
        m_current = value;
        return value;
    }

    /// True once every further value is the target: next () then only returns it.
    bool hasEnded() const noexcept { return m_duration <= m_position; }

    /// The next n values into `values`, exactly as n calls of next () would give them: the curve
    /// with the fade's state in locals while it runs, then the target. Audio thread.
    void nextValues(float* values, int n) noexcept
    {
        int i = 0;
        if (!hasEnded()) {
            const float start = m_start;
            const float change = m_change;
            const float duration = m_duration;
            float position = m_position;
            for (; i < n && position < duration; ++i) {
                values[i] = this->tween(start, duration, change, position);
                position += 1.f;
            }
            m_position = position;
            if (i > 0)
                m_current = values[i - 1];
        }
        if (i < n) {
            const float target = m_target;
            for (; i < n; ++i)
                values[i] = target;
            m_current = target;
        }
    }

    /// Hands the next n values to the gain loops of its owner, as n calls of next () would give
    /// them: while the fade runs, pieces of at most 64 values as run (offset, count, values);
    /// once it has ended, the rest as steady (offset, count, target) in one call. Audio thread.
    template <class Run, class Steady>
    void forEachPiece(int n, Run run, Steady steady) noexcept
    {
        if (!hasEnded()) [[unlikely]] {
            runPieces(n, run, steady);
        } else if (n > 0) {
            // The usual block: one constant gain, as next () gives it once the fade has ended.
            m_current = m_target;
            steady(0, n, m_target);
        }
    }

    /// After the fade has ended: the gain of a steady run of n > 0 values, taken as forEachPiece
    /// takes it (the target becomes the current value). Audio thread.
    float takeSteady() noexcept
    {
        m_current = m_target;
        return m_target;
    }

    /// Length in samples; 1 for anything not above 1 (NaN included). A running fade keeps going
    /// with the new length.
    void setDuration(float samples) noexcept { m_duration = samples > 1.f ? samples : 1.f; }

    /// A new fade from the current value towards `value`, from position 0.
    void setTarget(float value) noexcept
    {
        retarget(value);
        m_position = 0.f;
    }

    /// Like setTarget, keeping the elapsed position.
    void retarget(float value) noexcept
    {
        m_start = m_current;
        m_target = value;
        m_change = value - m_start;
    }

    bool isRunning() const noexcept { return m_position < m_duration; }
    float getCurrent() const noexcept { return m_current; }
    float getStart() const noexcept { return m_start; }
    float getTarget() const noexcept { return m_target; }
    float getChange() const noexcept { return m_change; }
    float getDuration() const noexcept { return m_duration; }
    float getPosition() const noexcept { return m_position; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar & boost::serialization::base_object<Policy>(*this);
        com::archiveFinite(ar, m_start);
        com::archiveFinite(ar, m_target);
        com::archiveFinite(ar, m_duration);
        com::archiveFinite(ar, m_change);
        com::archiveFinite(ar, m_position);
        com::archiveFinite(ar, m_current);
        if constexpr (Archive::is_loading::value)
            setDuration(m_duration);  // a stored length below 1 would never let the fade end cleanly
    }

private:
    /// forEachPiece while the fade runs: pieces through its buffer, then the steady rest.
    template <class Run, class Steady>
    void runPieces(int n, Run& run, Steady& steady) noexcept
    {
        constexpr int kPiece = 64;
        float values[kPiece];
        int done = 0;
        while (done < n && !hasEnded()) {
            const int piece = n - done < kPiece ? n - done : kPiece;
            nextValues(values, piece);
            run(done, piece, static_cast<const float*>(values));
            done += piece;
        }
        if (done < n) {
            m_current = m_target;
            steady(done, n - done, m_target);
        }
    }

    float m_start = 0.f;
    float m_target = 0.f;
    float m_duration = 1.f;
    float m_change = 0.f;
    float m_position = 0.f;
    float m_current = 0.f;
};

}  // namespace processing

// Held by value; only a damaged state makes one through a pointer, which then owns nothing.
