#pragma once
// An attribute list the host makes for a VST 3 plug-in (on its own or inside a message): values by
// name, each an integer, a float, a UTF-16 text or a block of bytes. Setting a name again replaces
// its value, whatever its kind; a get of another kind than the stored one answers kResultFalse.
//
// Threads: one user at a time (the plug-in hands a message from one side to the other); the
// reference count is atomic. Setting allocates: plug-ins make messages off the audio thread.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/vst3/CountedObject.h"
#include "platform/vst3/IConnectionPoint.h"

namespace kel::processing {

class VST3AttributeList final : public platform::vst3::CountedObject<platform::vst3::IAttributeList> {
public:
    /// An empty list with one reference for its creator.
    VST3AttributeList() = default;

    platform::vst3::tresult setInt(platform::vst3::AttrID id, platform::vst3::int64 value) override;
    platform::vst3::tresult getInt(platform::vst3::AttrID id, platform::vst3::int64& value) override;
    platform::vst3::tresult setFloat(platform::vst3::AttrID id, double value) override;
    platform::vst3::tresult getFloat(platform::vst3::AttrID id, double& value) override;
    /// `string` ends at its first zero.
    platform::vst3::tresult setString(platform::vst3::AttrID id, const platform::vst3::char16* string) override;
    /// Copies the text with its terminating zero, cut to `sizeInBytes`; kResultFalse when no unit fits.
    platform::vst3::tresult getString(platform::vst3::AttrID id, platform::vst3::char16* string,
                                      platform::vst3::uint32 sizeInBytes) override;
    platform::vst3::tresult setBinary(platform::vst3::AttrID id, const void* data, platform::vst3::uint32 sizeInBytes) override;
    /// The bytes stay valid until the name is set again or the list is gone.
    platform::vst3::tresult getBinary(platform::vst3::AttrID id, const void*& data, platform::vst3::uint32& sizeInBytes) override;

private:
    ~VST3AttributeList() override = default;

    using Value = std::variant<platform::vst3::int64, double, std::u16string, std::vector<std::uint8_t>>;
    template <class T>
    const T* find(platform::vst3::AttrID id) const;
    platform::vst3::tresult store(platform::vst3::AttrID id, Value value) noexcept;

    std::map<std::string, Value> m_values;
};

}  // namespace kel::processing
