/*
 * Pairs an id text with an attribute list that is made with the message and released in its
 * destructor; who keeps the list longer must add a reference of their own.
 */
#include "processing/pluginTypes/vst3/VST3HostMessage.h"

#include "processing/pluginTypes/vst3/VST3AttributeList.h"

namespace kel::processing {

namespace vst3 = platform::vst3;

VST3HostMessage::VST3HostMessage() : m_attributes(new VST3AttributeList()) {}

VST3HostMessage::~VST3HostMessage()
{
    m_attributes->release();
}

void VST3HostMessage::setMessageID(vst3::FIDString id)
{
    try {
        m_id = id != nullptr ? id : "";
    } catch (...) {
        m_id.clear();  // a plug-in's call: no exception may reach it
    }
}

vst3::IAttributeList* VST3HostMessage::getAttributes()
{
    return m_attributes;
}

}  // namespace kel::processing
