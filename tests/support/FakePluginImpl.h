/*
 * Keeps one piece of changeable data, the state bytes: setState replaces them, getState reports
 * them, and a test can read or plant them directly in the public member. The bridged flag is fixed
 * at construction, and the other calls return constants or do nothing, so no order of open, resume
 * or process is needed.
 */
#pragma once
// A format implementation for model tests: no plug-in behind it, neutral answers, a fixed location
// and an echoing execute. Tests that need a real plug-in use the modules in tests/plugins/.

#include <string>

#include "processing/hosting/APluginImpl.h"

namespace corvane::test {

class FakePluginImpl : public kel::processing::APluginImpl {
public:
    explicit FakePluginImpl(bool bridged, std::string location = "/plugins/fake.so@7")
        : APluginImpl(nullptr, std::move(location), nullptr), m_bridged(bridged)
    {
    }

    void setAudioConfig() override {}
    void suspend() override {}
    void resume() override {}
    void open() override {}
    void close() override {}
    int getNumInputs() override { return 2; }
    int getNumOutputs() override { return 2; }
    bool hasEditor() override { return false; }
    void setEditorWindow(WindowPtr) override {}
    void openEditor(WindowPtr) override {}
    void closeEditor(WindowPtr) override {}
    void editorIdle() override {}
    bool isLoaded() override { return true; }
    int getNumPrograms() override { return 0; }
    std::string getProgramName(int) override { return {}; }
    void setProgram(int) override {}
    // With no programs there is no valid index, so this is -1 and not 0.
    int getProgram() override { return -1; }
    bool acceptsMidi() override { return false; }
    void processMidi(const std::shared_ptr<vardun::dsp::IMidiEvents>&) noexcept override {}
    int getLatency() override { return 0; }
    void fillPluginInfo(::processing::PluginInfo&) override {}
    // Leaves the output buffers as they were, although two outputs are reported; a test must not
    // expect silence in them.
    void process(float**, float**, int) noexcept override {}
    State getState() override { return {static_cast<int>(m_state.size()), m_state.data()}; }
    void setState(int size, const void* data) override
    {
        // Bytes are taken by count, so zeros inside survive: size 3 with 'a', 0, 'b' stores all
        // three. A size of zero or less empties the state without reading the data pointer, which
        // may then be null.
        m_state.assign(size > 0 ? static_cast<const char*>(data) : "", size > 0 ? static_cast<std::size_t>(size) : 0u);
    }
    bool isBridged() const override { return m_bridged; }
    std::string execute(const std::string& text) override { return "echo " + text; }

    std::string m_state;

private:
    bool m_bridged;
};

}  // namespace corvane::test
