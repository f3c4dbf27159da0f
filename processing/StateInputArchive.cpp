#include "processing/StateInputArchive.h"
#include "processing/OwnedWhileReading.h"

#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <charconv>
#include <ios>
#include <limits>
#include <locale>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#include "com/qebError/QEBError.h"
#include "processing/base/PObject.h"
#include "processing/node/IHostInfo.h"
#include "processing/node/ProcessAdapterNode.h"
#include "processing/node/ProcessorNode.h"
#include "processing/parameter/Parameter.h"
#include "processing/parameter/ParameterConnection.h"
#include "processing/StatePointerShortcuts.h"

namespace {

/// An object for the shared pointer bookkeeping (reading::own): the address of its complete object,
/// its own address, and how to make its owner.
struct OwnerEntry {
    const void* object;
    void* typed;
    std::shared_ptr<const void> (*own)(void* typed);
};

}  // namespace

namespace boost::serialization {

/// Files an owner of an OwnerEntry's object under the object's address, as the bookkeeping files the
/// first shared pointer to an object; an object filed already keeps its owner.
template <>
template <>
void shared_ptr_helper<std::shared_ptr>::reset<OwnerEntry>(std::shared_ptr<OwnerEntry>&, OwnerEntry* entry)
{
    if (m_o_sp == nullptr)
        m_o_sp = new object_shared_pointer_map;
    const auto [filed, isNew] = m_o_sp->try_emplace(entry->object);
    if (!isNew)
        return;
    try {
        filed->second = entry->own(entry->typed);
    } catch (...) {
        m_o_sp->erase(filed);
        throw;
    }
}

}  // namespace boost::serialization

namespace kel::processing {

namespace {

template <class Value>
void readPlain(boost::archive::text_iarchive& archive, Value& value)
{
    archive >> value;
}

/// The archive's number parser: the C locale's grammar and results, without the general parser's
/// per-number costs (a numpunct lookup, a string built per floating-point number, strtod). Accepts
/// exactly what the standard parser accepts in the C locale with decimal input (an optional sign,
/// digits; for floating point a decimal point and an exponent) and gives the same value and state,
/// down to the last bit; other input bases go to the standard parser. Refuses an unsigned long
/// past a bound as well: no size in a text can exceed the text's own length.
class StateNumbers : public std::num_get<char> {
public:
    /// `stream` is the stream this parser is made for: its numbers are read where its buffer holds
    /// them.
    StateNumbers(unsigned long bound, const std::ios_base& stream, std::streambuf* buffer)
        : m_bound(bound), m_stream(&stream), m_buffer(buffer)
    {
    }

protected:
    iter_type do_get(iter_type in, iter_type end, std::ios_base& stream, std::ios_base::iostate& state,
                     long& value) const override
    {
        return integer(in, end, stream, state, value);
    }
    iter_type do_get(iter_type in, iter_type end, std::ios_base& stream, std::ios_base::iostate& state,
                     unsigned short& value) const override
    {
        return integer(in, end, stream, state, value);
    }
    iter_type do_get(iter_type in, iter_type end, std::ios_base& stream, std::ios_base::iostate& state,
                     unsigned int& value) const override
    {
        return integer(in, end, stream, state, value);
    }
    iter_type do_get(iter_type in, iter_type end, std::ios_base& stream, std::ios_base::iostate& state,
                     unsigned long& value) const override
    {
        unsigned long read = 0;
        in = integer(in, end, stream, state, read);
        if ((state & std::ios_base::failbit) == 0 && read > m_bound)
            state |= std::ios_base::failbit;
        else
            value = read;
        return in;
    }
    iter_type do_get(iter_type in, iter_type end, std::ios_base& stream, std::ios_base::iostate& state,
                     long long& value) const override
    {
        return integer(in, end, stream, state, value);
    }
    iter_type do_get(iter_type in, iter_type end, std::ios_base& stream, std::ios_base::iostate& state,
                     unsigned long long& value) const override
    {
        return integer(in, end, stream, state, value);
    }
    iter_type do_get(iter_type in, iter_type end, std::ios_base& stream, std::ios_base::iostate& state,
                     float& value) const override
    {
        return inBuffer(in, end, stream, state, value, [](auto first, auto last, auto& read, auto& result) {
            return floating(first, last, read, result);
        });
    }
    iter_type do_get(iter_type in, iter_type end, std::ios_base& stream, std::ios_base::iostate& state,
                     double& value) const override
    {
        return inBuffer(in, end, stream, state, value, [](auto first, auto last, auto& read, auto& result) {
            return floating(first, last, read, result);
        });
    }

private:
    /// The get area of a stream buffer, reached through its own protected members.
    struct GetArea : std::streambuf {
        static const char* next(std::streambuf& buffer) { return (buffer.*&GetArea::gptr)(); }
        static const char* last(std::streambuf& buffer) { return (buffer.*&GetArea::egptr)(); }
        static void skip(std::streambuf& buffer, int count) { (buffer.*&GetArea::gbump)(count); }
    };

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    /// Reads with `parse` where the stream's buffer holds the text: a number that ends inside the
    /// buffer's get area is read from there without a character-by-character iterator; one that
    /// may go on past it (or a read through another stream) is read through the iterators.
    template <class Value, class Parse>
    iter_type inBuffer(iter_type in, iter_type end, std::ios_base& stream, std::ios_base::iostate& state,
                       Value& value, Parse parse) const
    {
        if (&stream == m_stream && m_buffer != nullptr) {
            const char* first = GetArea::next(*m_buffer);
            const char* last = GetArea::last(*m_buffer);
            if (first != last) {
                std::ios_base::iostate read = state;
                Value result = value;
                const char* stop = parse(first, last, read, result);
                if (stop != last) {
                    GetArea::skip(*m_buffer, static_cast<int>(stop - first));
                    state = read;
                    value = result;
                    return iter_type(m_buffer);
                }
            }
        }
        return parse(in, end, state, value);
    }

    template <class Value>
    iter_type integer(iter_type in, iter_type end, std::ios_base& stream, std::ios_base::iostate& state,
                      Value& value) const
    {
        if ((stream.flags() & std::ios_base::basefield) != std::ios_base::dec)
            return std::num_get<char>::do_get(in, end, stream, state, value);
        return inBuffer(in, end, stream, state, value, [](auto first, auto last, auto& read, auto& result) {
            return decimal(first, last, read, result);
        });
    }

    template <class Iterator, class Value>
    static Iterator decimal(Iterator in, Iterator end, std::ios_base::iostate& state, Value& value)
    {
        using Unsigned = std::make_unsigned_t<Value>;
        bool negative = false;
        if (in != end && (*in == '-' || *in == '+')) {
            negative = *in == '-';
            ++in;
        }
        // A negative number may reach the magnitude of the type's minimum; an unsigned one is
        // negated after reading, as strtoul does.
        const Unsigned max = negative && std::is_signed_v<Value> ? Unsigned(0) - static_cast<Unsigned>(std::numeric_limits<Value>::min())
                                                                 : static_cast<Unsigned>(std::numeric_limits<Value>::max());
        Unsigned result = 0;
        bool digits = false;
        bool overflow = false;
        for (; in != end && isDigit(*in); ++in) {
            digits = true;
            const auto digit = static_cast<Unsigned>(*in - '0');
            if (result > max / 10) {
                overflow = true;
            } else {
                result *= 10;
                overflow |= result > max - digit;
                result += digit;
            }
        }
        if (!digits) {
            value = 0;
            state = std::ios_base::failbit;
        } else if (overflow) {
            value = negative && std::is_signed_v<Value> ? std::numeric_limits<Value>::min() : std::numeric_limits<Value>::max();
            state = std::ios_base::failbit;
        } else {
            value = static_cast<Value>(negative ? Unsigned(0) - result : result);
        }
        if (in == end)
            state |= std::ios_base::eofbit;
        return in;
    }

    template <class Iterator, class Value>
    static Iterator floating(Iterator in, Iterator end, std::ios_base::iostate& state, Value& value)
    {
        // The characters the C locale's parser collects: sign, mantissa digits with one decimal
        // point, then an exponent (only after a digit) with its own sign.
        std::string text;
        char buffer[64] = {};
        std::size_t length = 0;
        const auto put = [&](char c) {
            if (length < sizeof buffer)
                buffer[length] = c;
            else if (length == sizeof buffer)
                text.assign(buffer, length).push_back(c);
            else
                text.push_back(c);
            ++length;
        };
        if (in != end && (*in == '-' || *in == '+')) {
            put(*in);
            ++in;
        }
        bool mantissa = false, point = false, exponent = false;
        while (in != end) {
            const char c = *in;
            if (isDigit(c)) {
                put(c);
                mantissa = true;
            } else if (c == '.' && !point && !exponent) {
                put(c);
                point = true;
            } else if ((c == 'e' || c == 'E') && !exponent && mantissa) {
                put('e');
                exponent = true;
                if (++in == end)
                    break;
                if (*in == '+' || *in == '-')
                    put(*in);
                else
                    continue;
            } else {
                break;
            }
            ++in;
        }
        const char* first = length <= sizeof buffer ? buffer : text.data();
        const char* last = first + length;
        // from_chars rounds as strtod does; anything it does not take whole (an empty or cut-off
        // number, a result out of range) goes the standard parser's way: strtod in the C locale.
        Value read{};
        const auto [stop, error] = std::from_chars(first, last, read);
        if (length > 0 && error == std::errc() && stop == last)
            value = read;
        else
            value = standardConversion<Value>(first, length, state);
        if (in == end)
            state |= std::ios_base::eofbit;
        return in;
    }

    /// What the standard parser makes of the collected characters: 0 and failbit for a text that
    /// does not read whole, the largest finite value and failbit for one that overflows.
    template <class Value>
    static Value standardConversion(const char* text, std::size_t length, std::ios_base::iostate& state)
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        const std::string terminated(text, length);
        char* stop = nullptr;
        Value read;
        if constexpr (std::is_same_v<Value, float>)
            read = strtof_l(terminated.c_str(), &stop, c);
        else
            read = strtod_l(terminated.c_str(), &stop, c);
        if (stop == terminated.c_str() || *stop != '\0') {
            state = std::ios_base::failbit;
            return Value(0);
        }
        if (std::isinf(read)) {
            state = std::ios_base::failbit;
            return read > 0 ? std::numeric_limits<Value>::max() : std::numeric_limits<Value>::lowest();
        }
        return read;
    }

    unsigned long m_bound;
    const std::ios_base* m_stream;
    std::streambuf* m_buffer;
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
    stream.imbue(std::locale(stream.getloc(), new StateNumbers(bound, stream, stream.rdbuf())));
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

void reading::own(boost::archive::text_iarchive& archive, const void* complete, void* typed,
                  std::shared_ptr<const void> (*owner)(void* typed))
{
    auto& helper = archive.template get_helper<boost::serialization::shared_ptr_helper<std::shared_ptr>>(
        boost::serialization::shared_ptr_helper_id);
    OwnerEntry entry{complete, typed, owner};
    std::shared_ptr<OwnerEntry> unused;
    helper.reset(unused, &entry);
}

}  // namespace kel::processing

namespace {

using Owners = std::map<const void*, std::shared_ptr<const void>>;

/// What shared_ptr_helper::reset does for a polymorphic class, keyed by the complete object's
/// address: the first pointer to an object owns it and is filed, later ones share that owner.
template <class T>
void shareByAddress(Owners*& owners, std::shared_ptr<T>& pointer, T* object)
{
    if (object == nullptr) {
        pointer.reset();
        return;
    }
    if (owners == nullptr)
        owners = new Owners;
    const void* address = dynamic_cast<const void*>(object);
    const auto filed = owners->lower_bound(address);
    if (filed != owners->end() && filed->first == address) {
        pointer = std::shared_ptr<T>(filed->second, object);
        return;
    }
    pointer.reset(object);
    owners->emplace_hint(filed, address, pointer);
}

/// What the library's pointer_tweak does: `object`, an object of the class `read` describes, as
/// its base T. A base lies at the same offset in every object of one class, so the library's search
/// runs once per class (and thread), and later objects of that class are moved by the offset found.
template <class T>
T* baseOf(const boost::serialization::extended_type_info& read, const void* object)
{
    struct Offset {
        const boost::serialization::extended_type_info* read;
        std::ptrdiff_t offset;
    };
    thread_local std::vector<Offset> offsets;
    const auto* bytes = static_cast<const char*>(object);
    for (const Offset& known : offsets)
        if (known.read == &read)
            return static_cast<T*>(static_cast<void*>(const_cast<char*>(bytes + known.offset)));
    const void* base = boost::serialization::void_upcast(
        read, boost::serialization::singleton<typename boost::serialization::type_info_implementation<T>::type>::get_const_instance(),
        object);
    if (base == nullptr)
        boost::serialization::throw_exception(boost::archive::archive_exception(boost::archive::archive_exception::unregistered_class));
    offsets.push_back({&read, static_cast<const char*>(base) - bytes});
    return static_cast<T*>(const_cast<void*>(base));
}

}  // namespace

#define CORVANE_POINTER_SHORTCUTS(Class)                                                                              \
    template <>                                                                                                       \
    template <>                                                                                                       \
    void boost::serialization::shared_ptr_helper<std::shared_ptr>::reset<Class>(std::shared_ptr<Class> & pointer,     \
                                                                                Class * object)                       \
    {                                                                                                                 \
        shareByAddress(m_o_sp, pointer, object);                                                                      \
    }                                                                                                                 \
    template <>                                                                                                       \
    template <>                                                                                                       \
    Class* boost::archive::detail::load_pointer_type<boost::archive::text_iarchive>::pointer_tweak<Class>(            \
        const boost::serialization::extended_type_info& read, void const* const object, const Class&)                 \
    {                                                                                                                 \
        return baseOf<Class>(read, object);                                                                           \
    }
CORVANE_POINTER_SHORTCUT_CLASSES(CORVANE_POINTER_SHORTCUTS)
#undef CORVANE_POINTER_SHORTCUTS
