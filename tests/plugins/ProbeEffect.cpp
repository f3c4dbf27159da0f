// A test effect: output = input x gain (parameter 0, gain = 2 x value), the last note-on's key in
// parameter 1 (reported to the host as automation), and both values as its state chunk
// "gain=V;note=N". Lets host tests check parameters, chunks, MIDI and audio against known answers.

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/vst2/AudioEffectX.h"

namespace {

namespace vst2 = platform::vst2;

// Host calls, note-ons and chunks all work on the two values in m_values, both scaled 0 to 1;
// names, displays and audio are derived from them on demand.
class ProbeEffect : public vst2::AudioEffectX {
public:
    explicit ProbeEffect(vst2::HostCallback host) : AudioEffectX(host, 0, 2)
    {
        setUniqueID(('P' << 24) | ('r' << 16) | ('o' << 8) | 'b');
        setNumInputs(2);
        setNumOutputs(2);
        canProcessReplacing(true);
        // With this set, a host saves and restores the effect through getChunk and setChunk
        // instead of parameter by parameter.
        programsAreChunks(true);
    }

    void processReplacing(float** inputs, float** outputs, vst2::VstInt32 frames) override
    {
        // Read once, so one block has one gain; the default 0.5 gives 2 x 0.5 = 1 and passes the
        // input unchanged.
        const float gain = 2.0f * m_values[0];
        for (int c = 0; c < 2; ++c)
            for (vst2::VstInt32 i = 0; i < frames; ++i)
                outputs[c][i] = inputs[c][i] * gain;
    }

    vst2::VstInt32 processEvents(vst2::VstEvents* events) override
    {
        for (vst2::VstInt32 i = 0; i < events->numEvents; ++i) {
            const auto* event = events->events[i];
            // Other event types have another layout, so the type is checked before the cast below.
            if (event->type != vst2::kVstMidiType)
                continue;
            const auto* midi = reinterpret_cast<const vst2::VstMidiEvent*>(event);
            const auto status = static_cast<unsigned char>(midi->midiData[0]);
            // The mask drops the channel, so a note-on counts on all 16. Velocity 0 means note-off
            // in MIDI and leaves the last key standing. Key 60 is sent as 60 / 127 = 0.4724 and
            // displayed as "60.00".
            if ((status & 0xf0) == 0x90 && midi->midiData[2] != 0)
                setParameterAutomated(1, static_cast<float>(midi->midiData[1]) / 127.0f);
        }
        return 1;
    }

    void setParameter(vst2::VstInt32 index, float value) override
    {
        if (index >= 0 && index < 2)
            m_values[index] = value;
    }
    float getParameter(vst2::VstInt32 index) override { return index >= 0 && index < 2 ? m_values[index] : 0.0f; }
    void getParameterName(vst2::VstInt32 index, char* text) override { std::strcpy(text, index == 0 ? "Gain" : "Note"); }
    void getParameterDisplay(vst2::VstInt32 index, char* text) override
    {
        std::snprintf(text, 8, "%.2f", index == 0 ? 2.0f * m_values[0] : m_values[1] * 127.0f);
    }

    vst2::VstInt32 getChunk(void** data, bool) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "gain=%g;note=%g", m_values[0], m_values[1]);
        // The host gets a pointer into this member, not a copy, so the text has to outlive the
        // call. The next getChunk replaces it.
        m_chunk = text;
        *data = m_chunk.data();
        return static_cast<vst2::VstInt32>(m_chunk.size());
    }
    vst2::VstInt32 setChunk(void* data, vst2::VstInt32 size, bool) override
    {
        // The size handed out by getChunk leaves out the terminator, so the bytes are copied into
        // a string before sscanf reads them.
        const std::string text(static_cast<const char*>(data), static_cast<std::size_t>(size));
        float gain = 0, note = 0;
        // Both numbers must parse before either is stored; a chunk that fails leaves the
        // parameters as they were.
        if (std::sscanf(text.c_str(), "gain=%g;note=%g", &gain, &note) != 2)
            return 0;
        m_values[0] = gain;
        m_values[1] = note;
        return 1;
    }

    bool getProductString(char* text) override
    {
        std::strcpy(text, "Probe");
        return true;
    }
    vst2::VstInt32 canDo(char* text) override { return std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : -1; }

private:
    float m_values[2] = {0.5f, 0.0f};
    std::string m_chunk;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) vst2::AEffect* VSTPluginMain(vst2::HostCallback host)
{
    // No exception may cross the C boundary into the host, so a failed construction becomes a null
    // effect.
    try {
        return (new ProbeEffect(host))->getAeffect();
    } catch (...) {
        return nullptr;
    }
}
