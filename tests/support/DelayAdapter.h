#pragma once
// A process adapter for tests and benchmarks: every output carries the sum of its inputs delayed by
// a settable latency (0: passed through unchanged). Changing the latency announces "process delay".
// It allocates its delay line when the latency is set and its output block on the first block of a
// new length, never afterwards.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <boost/serialization/base_object.hpp>

#include "processing/node/IHostInfo.h"
#include "processing/node/ProcessAdapter.h"

namespace corvane::test {

class DelayAdapter : public processing::ProcessAdapter {
public:
    DelayAdapter() = default;  // archives
    DelayAdapter(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, int inputs, int outputs, int latency = 0)
        : ProcessAdapter(hostInfo, inputs, outputs)
    {
        setName("delay adapter");
        applyLatency(latency);
    }

    static std::shared_ptr<DelayAdapter> create(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo,
                                                int inputs = 1, int outputs = 1, int latency = 0)
    {
        return processing::makeObject<DelayAdapter>(hostInfo, inputs, outputs, latency);
    }

    int processDelay() const override { return m_latency; }

    /// Editing side; the graph hears "process delay" and reorders on its idle handler.
    void setLatency(int latency)
    {
        const int old = m_latency;
        applyLatency(latency);
        firePropertyChanged<int>("process delay", old, latency);
    }
    /// Sends another property, which the graph must ignore.
    void announce(const std::string& property) { firePropertyChanged<int>(property, 0, 1); }

    void hostSettingsChanged() override { ++m_hostSettingsCalls; }
    int getHostSettingsCalls() const { return m_hostSettingsCalls; }
    int getBlocks() const { return m_blocks; }

    void process(int n) override
    {
        ++m_blocks;
        if (m_out.getLength() < n)
            m_out.resize(n);
        m_out.clear(n);
        for (const auto& input : getInputNodes()) {
            if (!input->isActive())
                continue;
            processing::Frames& in = input->popFrames();
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    m_out.channel(c)[i] += in.channel(c)[i];
        }
        if (m_latency > 0) {
            for (int c = 0; c < 2; ++c) {
                float* line = m_line[c].data();
                float* out = m_out.channel(c);
                for (int i = 0; i < n; ++i) {
                    const float delayed = line[m_position[c]];
                    line[m_position[c]] = out[i];
                    m_position[c] = (m_position[c] + 1) % m_latency;
                    out[i] = delayed;
                }
            }
        }
        for (const auto& output : getOutputNodes())
            output->pushAndCopy(m_out, n);
    }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar & boost::serialization::base_object<processing::ProcessAdapter>(*this);
        int latency = m_latency;
        ar & latency;
        if constexpr (Archive::is_loading::value)
            applyLatency(latency);
    }

private:
    void applyLatency(int latency)
    {
        m_latency = std::max(latency, 0);
        for (int c = 0; c < 2; ++c) {
            m_line[c].assign(static_cast<std::size_t>(m_latency), 0.0f);
            m_position[c] = 0;
        }
    }

    int m_latency = 0;
    std::vector<float> m_line[2];
    int m_position[2] = {0, 0};
    processing::Frames m_out;
    int m_hostSettingsCalls = 0;
    int m_blocks = 0;
};

}  // namespace corvane::test
