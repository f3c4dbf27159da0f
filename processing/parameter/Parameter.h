#pragma once
// A named float value with a range and texts that users, the host, scripts, parameter connections
// and processors read and write. Every write goes through setValue, which cleans and clamps the value
// and announces it to the value-changed listeners on the writing thread (also when it did not change).
//
// Threads: setValue may come from any thread (window, host automation, audio, timer worker, scripts).
// The value and the range are atomics, so readers see the old or the new value; the texts are guarded
// by a short lock and belong to editing code, never to the audio thread. Listeners protect their own
// state. Parameters are created and destroyed on the editing side.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <boost/serialization/version.hpp>

#include "com/Serializable.h"
#include "com/events/ValueChangedSender.h"
#include "processing/base/PObject.h"

namespace processing::parameter {

class Parameter : public com::events::ValueChangedSender<float>, public PObject, public com::Serializable {
public:
    /// Range 0..1, value 0, empty texts, id from the live-parameter count, name "Parameter:" + id.
    explicit Parameter(int index);
    ~Parameter() override;

    /// A new parameter in a shared pointer with its self reference set; all parameters are made so.
    static std::shared_ptr<Parameter> create(int index);

    /// Not-a-number and infinities become 0, then the value is clamped to minimum, then maximum;
    /// the listeners get (this, value) on the calling thread. Any thread; allocates nothing.
    void setValue(float v);
    float getValue() const noexcept { return m_value.load(std::memory_order_relaxed); }
    /// Where getValue reads (a processor's blockLines).
    const void* valueLine() const noexcept { return &m_value; }

    float getMinimum() const noexcept { return m_minimum.load(std::memory_order_relaxed); }
    void setMinimum(float v) noexcept { m_minimum.store(v, std::memory_order_relaxed); }
    float getMaximum() const noexcept { return m_maximum.load(std::memory_order_relaxed); }
    void setMaximum(float v) noexcept { m_maximum.store(v, std::memory_order_relaxed); }

    int getId() const noexcept { return m_id; }
    int getIndex() const noexcept { return m_index; }
    void setIndex(int index) noexcept { m_index = index; }

    std::string getGroupText() const;
    void setGroupText(const std::string& text);
    std::string getDisplayText() const;
    /// A text other than the one held also moves the display revision on.
    void setDisplayText(const std::string& text);
    /// Moves on whenever the display text changes: a view that showed the text of one revision reads
    /// it again once the revision moved (texts are often set off the thread that set the value, after
    /// it). Any thread; lock-free.
    std::uint32_t getDisplayRevision() const noexcept { return m_displayRevision.load(std::memory_order_acquire); }
    std::string getUnitText() const;
    void setUnitText(const std::string& text);

    /// Output parameters carry values the owning processor computes; outside writers leave them alone.
    bool isOutput() const noexcept { return m_output.load(std::memory_order_relaxed); }
    void setOutput(bool output) noexcept { m_output.store(output, std::memory_order_relaxed); }

    /// What a hosted plug-in says of its parameter, told again at every open and never stored.
    /// Hidden: not offered as a knob of its own. Read-only: the plug-in writes it; a knob, a script or
    /// a connection leaves it alone. Steps: a list of steps + 1 values 0, 1/steps, ... 1 (a program
    /// list); 0 for a continuous value. Any thread.
    bool isHidden() const noexcept { return m_hidden.load(std::memory_order_relaxed); }
    void setHidden(bool hidden) noexcept { m_hidden.store(hidden, std::memory_order_relaxed); }
    bool isReadOnly() const noexcept { return m_readOnly.load(std::memory_order_relaxed); }
    void setReadOnly(bool readOnly) noexcept { m_readOnly.store(readOnly, std::memory_order_relaxed); }
    int getSteps() const noexcept { return m_steps.load(std::memory_order_relaxed); }
    void setSteps(int steps) noexcept { m_steps.store(steps > 0 ? steps : 0, std::memory_order_relaxed); }

    /// The display text when set, else the value with three decimals ("0.500").
    std::string getDisplay() const;

    /// Number of parameters alive in the process.
    static int getLiveCount() noexcept;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    Parameter();  // archives only

    std::atomic<float> m_minimum{0.f};
    std::atomic<float> m_maximum{1.f};
    std::atomic<float> m_value{0.f};
    int m_id = 0;
    int m_index = 0;
    mutable std::mutex m_textMutex;  // guards the three texts; editing threads only
    std::string m_groupText;
    std::string m_displayText;
    std::string m_unitText;
    std::atomic<std::uint32_t> m_displayRevision{0};
    std::atomic<bool> m_output{false};
    std::atomic<bool> m_hidden{false};
    std::atomic<bool> m_readOnly{false};
    std::atomic<int> m_steps{0};
};

/// Maps a value of 0..1 onto one of n steps: 0 for v ≤ 0, else the integer part of
/// n × min(v, 0.99999). Any thread.
int valueToIndex(float v, int n) noexcept;

/// A value written in fixed notation with three decimals, independent of the locale ("1.000").
std::string formatFixed3(float v);

}  // namespace processing::parameter

BOOST_CLASS_VERSION(processing::parameter::Parameter, 1)
