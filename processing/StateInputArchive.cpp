#include "processing/StateInputArchive.h"

#include <ios>
#include <limits>
#include <locale>
#include <string>
#include <utility>

#include "com/qebError/QEBError.h"

namespace kel::processing {

namespace {

template <class Value>
void readPlain(boost::archive::text_iarchive& archive, Value& value)
{
    archive >> value;
}

/// Refuses an unsigned long past a bound: no size in a text can exceed the text's own length.
class BoundedSizes : public std::num_get<char> {
public:
    explicit BoundedSizes(unsigned long bound)
        : m_bound(bound)
    {
    }

protected:
    iter_type do_get(iter_type in, iter_type end, std::ios_base& stream, std::ios_base::iostate& state,
                     unsigned long& value) const override
    {
        unsigned long read = 0;
        in = std::num_get<char>::do_get(in, end, stream, state, read);
        if ((state & std::ios_base::failbit) == 0 && read > m_bound)
            state |= std::ios_base::failbit;
        else
            value = read;
        return in;
    }

private:
    unsigned long m_bound;
};

/// Gives the stream the bounded number parser before the archive library captures its locale. A
/// stream that cannot tell what remains (one that cannot seek) keeps sizes unbounded.
std::istream& withBoundedSizes(std::istream& stream)
{
    unsigned long bound = std::numeric_limits<unsigned long>::max();
    if (std::streambuf* buffer = stream.rdbuf()) {
        // Seeking, not in_avail: a string stream's get area may lag behind what was written to it.
        const auto here = buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
        const auto end = buffer->pubseekoff(0, std::ios_base::end, std::ios_base::in);
        if (here != std::streampos(-1))
            buffer->pubseekpos(here, std::ios_base::in);
        if (here != std::streampos(-1) && end != std::streampos(-1) && end >= here)
            bound = static_cast<unsigned long>(end - here);
    }
    stream.imbue(std::locale(stream.getloc(), new BoundedSizes(bound)));
    return stream;
}

}  // namespace

StateInputArchive::StateInputArchive(std::istream& stream)
    : boost::archive::text_iarchive(withBoundedSizes(stream))
{
}

StateInputArchive::ValueReference::ValueReference(boost::archive::text_iarchive& archive)
    : m_archive(dynamic_cast<StateInputArchive*>(&archive))
{
    if (m_archive != nullptr)
        m_archive->m_valueReferenceAllowed = true;
}

StateInputArchive::ValueReference::~ValueReference()
{
    if (m_archive != nullptr)
        m_archive->m_valueReferenceAllowed = false;
}

void StateInputArchive::vload(boost::archive::class_id_type& value)
{
    // The library reads a class number only for a pointer, and indexes its class table with it
    // unless it is the null tag.
    readPlain(*this, value);
    const int number = value;
    if (number == -1) {
        m_step = Step::Data;
        return;
    }
    if (number < -1)
        QEB_THROW(com::qebError::SerializationError, "the state names the class number " + std::to_string(number));
    m_pointerClass = number;
    const auto known = m_pointerTracking.find(number);
    if (known == m_pointerTracking.end())
        m_step = Step::PointerClass;
    else
        m_step = known->second ? Step::PointerObject : Step::Data;
}

void StateInputArchive::vload(boost::archive::class_name_type& value)
{
    readPlain(*this, value);
}

void StateInputArchive::vload(boost::archive::class_id_optional_type& value)
{
    // Opens the class information the library reads once per class: right after a pointer's class
    // number it belongs to that class, anywhere else to a class read by value.
    readPlain(*this, value);
    m_step = m_step == Step::PointerClass ? Step::PointerPreamble : Step::ValuePreamble;
}

void StateInputArchive::vload(boost::archive::tracking_type& value)
{
    readPlain(*this, value);
    if (m_step == Step::PointerPreamble)
        m_preambleTracking = value;
}

void StateInputArchive::vload(boost::archive::version_type& value)
{
    // The class version closes the class information.
    readPlain(*this, value);
    if (m_step == Step::PointerPreamble) {
        m_pointerTracking[m_pointerClass] = m_preambleTracking;
        m_step = m_preambleTracking ? Step::PointerObject : Step::Data;
    } else {
        m_step = Step::Data;
    }
}

void StateInputArchive::vload(boost::archive::object_id_type& value)
{
    readPlain(*this, value);
    const bool pointer = m_step == Step::PointerObject || m_step == Step::PointerClass;
    m_step = Step::Data;
    // Only the first pointer read under a ValueReference may refer to an object read by value.
    const bool valueReference = pointer && std::exchange(m_valueReferenceAllowed, false);
    const std::size_t number = value;
    const std::size_t next = m_objectClasses.size();
    if (number > next)
        QEB_THROW(com::qebError::SerializationError,
                  "the state numbers an object " + std::to_string(number) + " where " + std::to_string(next) + " comes next");
    if (number == next) {
        m_objectClasses.push_back(pointer ? m_pointerClass : kByValue);
        return;
    }
    // A reference to an earlier object: the library hands out that object's address as an object of
    // the pointer's class, so the classes must agree. (A reference read by value only skips the read.)
    if (pointer && m_objectClasses[number] != m_pointerClass && !(valueReference && m_objectClasses[number] == kByValue))
        QEB_THROW(com::qebError::SerializationError, "the state refers to object " + std::to_string(number) +
                                                         " as an object of another class (read as class " +
                                                         std::to_string(m_objectClasses[number]) + ", referred to as class " +
                                                         std::to_string(m_pointerClass) + ")");
}

}  // namespace kel::processing
