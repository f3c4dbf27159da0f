#pragma once
// The node of a processor (built-in, hosted plug-in, remote channel receiver). It owns the
// processor's input and output port components, names them after itself, links each port to the
// node with a connection component, puts ports and links into the circuit view, and places the
// ports on arcs around its centre: inputs above, outputs below, 45 from the centre, at most 50° to
// either side of the vertical.
//
// The node owns its ports; a port holds nothing of the node. The link made by connectInputPort /
// connectOutputPort holds both. Window thread only; the view's addAtZOrder takes its tree lock, and a
// deadlock exception from it stops the operation where it was.

#include <memory>
#include <vector>

#include "gui/components/circuit/KelIO.h"
#include "gui/components/circuit/KelNode.h"

namespace kel::gui::components {

class KelCircuidView;

class KelProcessorNode : public KelNode {
public:
    using Ptr = std::shared_ptr<KelProcessorNode>;
    using ViewPtr = std::shared_ptr<KelCircuidView>;
    using Ports = std::vector<KelIO::Ptr>;

    /// Distance between the node's centre and a port's centre.
    static constexpr double kPortDistance = 45.0;
    /// The angle that the ports of one side share among them, in degrees.
    static constexpr double kPortSpread = 100.0;
    /// Layers of ports and of their links in the circuit view.
    static constexpr float kPortLayer = 4.5f;
    static constexpr float kLinkLayer = 5.0f;

    ~KelProcessorNode() override;

    /// Makes `inputs` input and `outputs` output ports; with more than one port of a direction each
    /// shows its number ("1", "2", ...). The ports are neither linked nor placed.
    void createPorts(int inputs, int outputs);
    /// A new port named after the node ("Volume_input_1"), appended to the ports.
    KelIO::Ptr createInputPort();
    KelIO::Ptr createOutputPort();
    /// Appends `port` and links it in `view`; the port keeps its location.
    void addInputPort(const ViewPtr& view, const KelIO::Ptr& port);
    void addOutputPort(const ViewPtr& view, const KelIO::Ptr& port);
    /// Takes `port` out of the ports again (an addition that did not complete); the view is left
    /// to the caller.
    void dropPort(const KelIO::Ptr& port);
    /// Adds `port` (layer 4.5, shifted by the view position) and a link from it to the node (layer
    /// 5.0) to `view`; nothing when the port already lies in `view`.
    void connectInputPort(const ViewPtr& view, const KelIO::Ptr& port);
    /// The same with a link from the node to the port.
    void connectOutputPort(const ViewPtr& view, const KelIO::Ptr& port);
    /// Links every port into the node's circuit view and places it; nothing outside a view.
    void layoutPorts();

    /// How far above the node's centre its input ports reach, once laid out, among those that reach
    /// right of `fromX` (from the centre); 0 without such ports. What stands there (the name tag)
    /// keeps above it.
    double getInputsReachRightOf(double fromX) const;

    const Ports& getInputPorts() const { return m_inputPorts; }
    const Ports& getOutputPorts() const { return m_outputPorts; }

protected:
    friend class vardun::tavik::components::AComponent;
    friend class boost::serialization::access;
    KelProcessorNode();

private:
    /// Links and places the ports of one side; `below` for the outputs.
    void layoutSide(const ViewPtr& view, const Ports& ports, bool below);
    /// Where the centre of port `index` of the `n` of one side stands from the node's centre.
    static vardun::tavik::Point2D portOffset(std::size_t index, std::size_t n, bool below);

    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

    Ports m_inputPorts;
    Ports m_outputPorts;
};

}  // namespace kel::gui::components
