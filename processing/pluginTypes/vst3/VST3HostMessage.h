#pragma once
// A message the host makes for a VST 3 plug-in (IHostApplication::createInstance): an id text and
// an attribute list, sent by one side of the plug-in to the other through their connection points.
//
// Threads: one user at a time; the reference count is atomic.

#include <string>

#include "platform/vst3/CountedObject.h"
#include "platform/vst3/IConnectionPoint.h"

namespace kel::processing {

class VST3AttributeList;

class VST3HostMessage final : public platform::vst3::CountedObject<platform::vst3::IMessage> {
public:
    /// A message without id and with an empty list, with one reference for its creator.
    VST3HostMessage();

    /// Empty text before an id was set; valid until the id is set again.
    platform::vst3::FIDString getMessageID() override { return m_id.c_str(); }
    void setMessageID(platform::vst3::FIDString id) override;
    /// The message's own list (no reference is added: it lives as long as the message).
    platform::vst3::IAttributeList* getAttributes() override;

private:
    ~VST3HostMessage() override;

    std::string m_id;
    VST3AttributeList* m_attributes;
};

}  // namespace kel::processing
