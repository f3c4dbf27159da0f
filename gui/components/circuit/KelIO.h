#pragma once
// The small node of one audio input or output: a processor's port, or an entry or exit of the
// circuit's main signal. It carries a display text (the port number of a processor with several
// ports) and 32 flag bits, of which bit 1 marks the active IO of a switch processor. Both changes are
// announced as property changes; flags stored quietly (a port out of view) reach the delegates at
// their next drawing of the port.
//
// Window thread only.

#include <cstdint>
#include <string>

#include <boost/serialization/version.hpp>

#include "gui/components/circuit/KelNode.h"

namespace kel::gui::components {

class KelIO : public KelNode {
public:
    using Ptr = std::shared_ptr<KelIO>;

    static constexpr const char* kDisplayText = "property display txt";
    static constexpr const char* kState = "property state";
    /// The flag bit of the active IO.
    static constexpr unsigned kActiveBit = 1;

    ~KelIO() override;

    /// Stores the text and fires "property display txt" (old, new), also without a change.
    virtual void setDisplayText(const std::string& text);
    virtual const std::string& getDisplayText() const { return m_displayText; }
    /// Whether bit (`bit` mod 32) is set.
    virtual bool testFlag(unsigned bit) const { return isFlagSet(bit, m_flags); }
    /// Sets or clears bit (`bit` mod 32) and fires "property state" (old, new flags, std::uint32_t),
    /// also when the bit already had the value; the delegate redraws what a change shows.
    virtual void setFlag(unsigned bit, bool on);
    /// Sets or clears bit (`bit` mod 32) without an event: for a port out of its view, which no
    /// delegate shows until it draws it again, and a delegate takes the flags it draws then.
    void storeFlag(unsigned bit, bool on);

    std::uint32_t getFlags() const { return m_flags; }
    /// The test of testFlag on a given set of flags.
    static bool isFlagSet(unsigned bit, std::uint32_t flags)
    {
        const std::uint32_t mask = std::uint32_t(1) << (bit % 32);
        return (flags & mask) == mask;
    }

protected:
    friend class vardun::tavik::components::AComponent;
    friend class boost::serialization::access;
    KelIO();

private:
    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

    std::uint32_t m_flags = 0;
    std::string m_displayText;
};

}  // namespace kel::gui::components

BOOST_CLASS_VERSION(kel::gui::components::KelIO, 1)
