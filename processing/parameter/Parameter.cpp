/*
 * Holds a ranged float and its texts, and keeps them readable while other threads write. A value
 * write is cleaned, clamped, stored and then announced to the listeners. The texts share one mutex
 * and announce nothing, but a changed display text moves two revision counters that a view can
 * poll. Loading from an archive bypasses the write path and restores the value directly.
 */
#include "processing/parameter/Parameter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/string.hpp>

#include "com/ArchiveFloat.h"
#include "processing/parameter/AnyDisplayRevision.h"

namespace processing::parameter {

namespace {

std::atomic<int> s_liveCount{0};
std::atomic<std::uint32_t> g_anyDisplayRevision{0};

}  // namespace

std::uint32_t anyDisplayRevision() noexcept
{
    return g_anyDisplayRevision.load(std::memory_order_acquire);
}

Parameter::Parameter(int index) : PObject("unnamed"), m_index(index)
{
    m_id = s_liveCount.fetch_add(1);
    // Nothing to trim, and a new parameter has no listener to tell its first value (0, in range).
    setNameAsGiven("Parameter:" + std::to_string(m_id));
}

// Counted like any other parameter, because the destructor subtracts one however the object was
// made.
Parameter::Parameter() : PObject("unnamed")
{
    // The archive gives the name, id, index and value.
    s_liveCount.fetch_add(1);
}

Parameter::~Parameter()
{
    s_liveCount.fetch_sub(1);
}

std::shared_ptr<Parameter> Parameter::create(int index)
{
    return makeObject<Parameter>(index);
}

int Parameter::getLiveCount() noexcept
{
    return s_liveCount.load();
}

void Parameter::setValue(float v)
{
    // Must come before the clamps: NaN fails both comparisons and would be stored. Infinity also
    // becomes 0 rather than the maximum, so with a range of 0.2..1 it ends as 0.2.
    if (!std::isfinite(v))
        v = 0.f;
    if (v < getMinimum())
        v = getMinimum();
    if (v > getMaximum())
        v = getMaximum();
    // Stored before the listeners run, so a listener that calls getValue does not read the
    // previous value.
    m_value.store(v, std::memory_order_relaxed);
    fireValueChanged(static_cast<void*>(this), v);
}

std::string Parameter::getGroupText() const
{
    std::lock_guard lock(m_textMutex);
    return m_groupText;
}

void Parameter::setGroupText(const std::string& text)
{
    std::lock_guard lock(m_textMutex);
    m_groupText = text;
}

std::string Parameter::getDisplayText() const
{
    std::lock_guard lock(m_textMutex);
    return m_displayText;
}

void Parameter::setDisplayText(const std::string& text)
{
    {
        std::lock_guard lock(m_textMutex);
        if (m_displayText == text)
            return;
        m_displayText = text;
    }
    // Moved only after the text is in place: a reader that sees the new revision then reads this
    // text or a later one.
    m_displayRevision.fetch_add(1, std::memory_order_acq_rel);
    g_anyDisplayRevision.fetch_add(1, std::memory_order_acq_rel);
}

std::string Parameter::getUnitText() const
{
    std::lock_guard lock(m_textMutex);
    return m_unitText;
}

void Parameter::setUnitText(const std::string& text)
{
    std::lock_guard lock(m_textMutex);
    m_unitText = text;
}

std::string Parameter::getDisplay() const
{
    std::string display = getDisplayText();
    return display.empty() ? formatFixed3(getValue()) : display;
}

template <class Archive>
void Parameter::serialize(Archive& ar, const unsigned int version)
{
    ar & boost::serialization::base_object<PObject>(*this);
    // Archives of version 0 hold a name string at this point; it has to be read for the fields
    // after it to line up.
    if (Archive::is_loading::value && version == 0) {
        std::string name;
        ar & name;
        setName(name);
    }
    {
        std::lock_guard lock(m_textMutex);
        ar & m_groupText;
        ar & m_unitText;
        ar & m_displayText;
    }
    // A bound that is NaN never clamps, like the farthest finite bound; a NaN value cannot arise
    // through setValue.
    float minimum = getMinimum(), maximum = getMaximum(), value = getValue();
    com::archiveFinite(ar, minimum, std::numeric_limits<float>::lowest());
    com::archiveFinite(ar, maximum, std::numeric_limits<float>::max());
    com::archiveFinite(ar, value);
    int id = m_id, index = m_index;
    ar & id;
    ar & index;
    bool output = isOutput();
    ar & output;
    if constexpr (Archive::is_loading::value) {
        // Stored as read: no clamping and no signal.
        setMinimum(minimum);
        setMaximum(maximum);
        m_value.store(value, std::memory_order_relaxed);
        m_id = id;
        m_index = index;
        setOutput(output);
    }
}

template void Parameter::serialize(boost::archive::text_oarchive&, const unsigned int);
template void Parameter::serialize(boost::archive::text_iarchive&, const unsigned int);

int valueToIndex(float v, int n) noexcept
{
    if (!(v > 0.f) || n <= 0)
        return 0;
    const float limited = std::min(v, 0.99999f);
    return static_cast<int>(static_cast<float>(n) * limited);
}

std::string formatFixed3(float v)
{
    // The longest float needs 44 characters here: a sign, 39 digits, the point and three decimals.
    // to_chars writes no terminating zero, hence the string built from the end pointer.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 3);
    if (result.ec != std::errc())
        return "0.000";
    return std::string(buffer, result.ptr);
}

}  // namespace processing::parameter
