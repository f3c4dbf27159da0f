#pragma once
// The text archive that reads a state chunk: a text_iarchive that checks the archive library's own
// bookkeeping numbers (class numbers, object numbers) before the library trusts them.
//
// The library looks a read class number up in its table without a range check, and takes an object
// number below the count of objects read so far as a reference to that earlier object, whatever its
// class: a changed digit in a chunk then makes a pointer of one class refer to an object of another,
// and the reader crashes on it. This archive follows the same numbers as the library reads them (the
// library reads them through the archive's virtual load functions, which this class overrides) and
// throws a SerializationError for a number no writer produces: a class number below the null tag, an
// object number past the next one, and a pointer reference to an object that was not read as a
// pointer of the same class (unless the reading code asked for a ValueReference). Serialization code
// still sees a plain text_iarchive.
//
// Sizes (of strings and collections) are read as unsigned longs, and the library allocates what they
// say before it reads the elements: the archive reads its stream with a number parser that refuses
// an unsigned long larger than the text that remains (a negative text reads as a huge one).
//
// The library hands the object of a pointer it reads to that pointer (and a shared pointer to its
// owner) only once the whole object was read; an archive that fails half-way leaves the object it
// was reading owned by nothing, with everything that object already holds. The classes that are
// always read through shared pointers are owned by the archive's shared pointer bookkeeping from
// their construction on (OwnedWhileReading.h), so that a failed archive frees them when it ends.

#include <istream>
#include <map>
#include <vector>

#include <memory>
#include <type_traits>
#include <utility>

#include <boost/archive/text_iarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

namespace kel::processing {

class StateInputArchive : public boost::archive::text_iarchive {
public:
    /// Reads the archive header at once (archive_exception for a wrong one); the stream's number
    /// parser is replaced for the archive's lifetime.
    explicit StateInputArchive(std::istream& stream);

    /// While one lives, the next pointer read through `archive` may refer back to an object that was
    /// read by value: Boost's ordinary reference to a member written before a raw pointer to it (a
    /// step's fixed-time translator). The archive cannot tell that object's class, so this is only
    /// for a raw pointer whose reader checks the address it gets; a shared pointer must never own
    /// such an object. Does nothing on an archive that is not a StateInputArchive.
    class ValueReference {
    public:
        explicit ValueReference(boost::archive::text_iarchive& archive);
        ~ValueReference();
        ValueReference(const ValueReference&) = delete;
        ValueReference& operator=(const ValueReference&) = delete;

    private:
        StateInputArchive* m_archive;
    };

private:
    void vload(boost::archive::version_type& value) override;
    void vload(boost::archive::object_id_type& value) override;
    void vload(boost::archive::class_id_type& value) override;
    void vload(boost::archive::class_id_optional_type& value) override;
    void vload(boost::archive::tracking_type& value) override;
    void vload(boost::archive::class_name_type& value) override;

    /// Where the reader is between the library's bookkeeping numbers.
    enum class Step {
        Data,              // inside an object's data: an object number belongs to an object read by value
        PointerClass,      // a pointer's class number was read; its class information or object number follows
        PointerPreamble,   // the class information of a pointer's class
        PointerObject,     // the pointer's class is tracked: its object number follows
        ValuePreamble,     // the class information of a class first read by value
    };

    static constexpr int kByValue = -2;  // an object read by value: no pointer may refer to it

    Step m_step = Step::Data;
    int m_pointerClass = 0;
    bool m_preambleTracking = false;
    bool m_valueReferenceAllowed = false;  // see ValueReference
    std::map<int, bool> m_pointerTracking;  // class number -> tracked, as the class information said
    std::vector<int> m_objectClasses;       // object number -> class number it was read with, or kByValue
};

}  // namespace kel::processing
