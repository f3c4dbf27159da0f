#pragma once
// The texts a plug-in answers 1 to in canDo, given to the VST 2 wrapper as a list of tag types.

#include <cstring>

namespace vardun::dsp::vst {

struct CanReceiveVstEventTag {
    static constexpr const char* kText = "receiveVstEvents";
};
struct CanReceiveVstMidiEventTag {
    static constexpr const char* kText = "receiveVstMidiEvent";
};

template <class... Tags>
struct CanDoList {
    /// True when `text` is exactly the text of one of the tags.
    static bool contains(const char* text) noexcept
    {
        return text != nullptr && (... || (std::strcmp(text, Tags::kText) == 0));
    }
};

}  // namespace vardun::dsp::vst
