#pragma once
// The format-independent base of the older hosted plug-in node that stored states still hold: the
// plug-in description, the vendor text, the three editor parameters ("editor_X", "editor_Y",
// "editor_visibility") and their events. Not to be confused with kel::processing::Plugin, the
// current node, which hands its plug-in to a format implementation instead.
//
// Threads: as kel::processing::Plugin.

#include <memory>
#include <string>

#include <boost/serialization/version.hpp>
#include <boost/signals2/connection.hpp>

#include "processing/hosting/PluginInfo.h"
#include "processing/model/IPlugin.h"
#include "processing/node/MidiEventProcessor.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/parameter/HasParameter.h"

namespace boost::serialization {
class access;
}

namespace processing {

class Plugin : public ProcessAdapter,
               public parameter::HasParameter,
               public MidiEventProcessor,
               public kel::processing::IPlugin {
public:
    ~Plugin() override;

    // --- Own operations --------------------------------------------------------------------------
    virtual bool isLoaded() const = 0;
    virtual std::string getUidText() const { return m_info.uidX; }
    virtual void setUidText(const std::string& text) { m_info.uidX = text; }
    virtual int getPluginFormat() const { return m_info.plugin_type; }
    virtual void setPluginFormat(int format) { m_info.plugin_type = format; }
    virtual void setSynth(bool synth) { m_info.is_synth = synth ? 1 : 0; }
    virtual bool acceptsMidi() const = 0;

    // --- ProcessAdapter --------------------------------------------------------------------------
    /// "could not load " and the location when the module failed to load, else empty.
    std::string getText() const override { return m_statusText; }

    // --- IPlugin defaults ------------------------------------------------------------------------
    bool isSynth() const override { return m_info.is_synth != 0; }
    void openEditor(WindowPtr) override {}
    void closeEditor(WindowPtr) override {}
    void editorIdle() override {}
    ParameterPtr getEditorX() const override { return m_editorX; }
    ParameterPtr getEditorY() const override { return m_editorY; }
    int getNumPrograms() const override { return 0; }
    std::string getProgramName(int) const override { return {}; }
    void setProgram(int) override {}
    int getProgram() const override { return -1; }
    std::shared_ptr<kel::processing::APluginImpl> getImpl() const override { return nullptr; }
    std::string getName() const override { return m_info.name; }
    bool isReady() const override { return true; }

    const PluginInfo& getPluginInfo() const noexcept { return m_info; }
    const std::string& getVendor() const noexcept { return m_vendor; }
    ParameterPtr getEditorVisibility() const { return m_editorVisibility; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

protected:
    /// The editor parameters at 0.72, 0.72 and 0, their listeners connected.
    Plugin(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, const std::string& location);
    Plugin();  // archives: the editor parameters come from the archive

    /// The editor parameters' listeners ("editor-position", "editor-openstate", the display text).
    void connectEditorParameters();

    std::string m_statusText;
    boost::signals2::scoped_connection m_visibilityConnection;
    PluginInfo m_info;
    std::string m_vendor;
    ParameterPtr m_editorX;
    ParameterPtr m_editorY;
    ParameterPtr m_editorVisibility;

private:
    boost::signals2::scoped_connection m_positionXConnection;
    boost::signals2::scoped_connection m_positionYConnection;
    boost::signals2::scoped_connection m_displayConnection;
};

}  // namespace processing
