#include "gui/components/circuit/KelProcessorNode.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/view/KelCircuidView.h"

namespace kel::gui::components {

using vardun::tavik::Point2D;

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

bool liesIn(const KelIO::Ptr& port, const KelProcessorNode::ViewPtr& view)
{
    return port->getFirstContainer<KelCircuidView>() == view;
}

}  // namespace

KelProcessorNode::KelProcessorNode()
{
    KelComponent::setName("");
}

KelProcessorNode::~KelProcessorNode() = default;

void KelProcessorNode::createPorts(int inputs, int outputs)
{
    m_inputPorts.reserve(m_inputPorts.size() + std::max(inputs, 0));
    m_outputPorts.reserve(m_outputPorts.size() + std::max(outputs, 0));
    for (int i = 1; i <= inputs; ++i) {
        auto port = createInputPort();
        if (inputs > 1)
            port->setDisplayText(std::to_string(i));
    }
    for (int i = 1; i <= outputs; ++i) {
        auto port = createOutputPort();
        if (outputs > 1)
            port->setDisplayText(std::to_string(i));
    }
}

KelIO::Ptr KelProcessorNode::createInputPort()
{
    KelIO::Ptr port = KelConcreteIO<ioTypes::Input>::create();
    port->setName(getName() + "_input_" + std::to_string(m_inputPorts.size() + 1));
    m_inputPorts.push_back(port);
    return port;
}

KelIO::Ptr KelProcessorNode::createOutputPort()
{
    KelIO::Ptr port = KelConcreteIO<ioTypes::Output>::create();
    port->setName(getName() + "_output_" + std::to_string(m_outputPorts.size() + 1));
    m_outputPorts.push_back(port);
    return port;
}

void KelProcessorNode::addInputPort(const ViewPtr& view, const KelIO::Ptr& port)
{
    m_inputPorts.push_back(port);
    connectInputPort(view, port);
}

void KelProcessorNode::addOutputPort(const ViewPtr& view, const KelIO::Ptr& port)
{
    m_outputPorts.push_back(port);
    connectOutputPort(view, port);
}

void KelProcessorNode::dropPort(const KelIO::Ptr& port)
{
    for (Ports* ports : {&m_inputPorts, &m_outputPorts})
        ports->erase(std::remove(ports->begin(), ports->end(), port), ports->end());
}

void KelProcessorNode::connectInputPort(const ViewPtr& view, const KelIO::Ptr& port)
{
    if (!view || !port || liesIn(port, view))
        return;
    auto link = KelConcreteConnection<connectionTypes::ProcessorInput>::create();
    link->setSource(port);
    link->setTarget(getKelPtr());
    view->addAtZOrder(port, kPortLayer, true);
    view->addAtZOrder(link, kLinkLayer, false);
}

void KelProcessorNode::connectOutputPort(const ViewPtr& view, const KelIO::Ptr& port)
{
    if (!view || !port || liesIn(port, view))
        return;
    auto link = KelConcreteConnection<connectionTypes::ProcessorOutput>::create();
    link->setSource(getKelPtr());
    link->setTarget(port);
    view->addAtZOrder(port, kPortLayer, true);
    view->addAtZOrder(link, kLinkLayer, false);
}

void KelProcessorNode::layoutPorts()
{
    auto view = getFirstContainer<KelCircuidView>();
    if (!view)
        return;
    layoutSide(view, m_inputPorts, false);
    layoutSide(view, m_outputPorts, true);
}

// Ports of one side, in index order: the first half left of the vertical, running outwards, then
// the middle one on the vertical when their number is odd, then the rest right of it, running
// outwards. Port k of a half stands k steps of 100°/n away from the vertical.
Point2D KelProcessorNode::portOffset(std::size_t index, std::size_t n, bool below)
{
    const float step = static_cast<float>(kPortSpread / static_cast<double>(n));
    const double vertical = below ? kPortDistance : -kPortDistance;
    const std::size_t half = n / 2;
    const auto at = [&](std::size_t k, double side) {
        const double theta = static_cast<double>(k) * step * kRadiansPerDegree;
        return Point2D(side * kPortDistance * std::sin(theta), vertical * std::cos(theta));
    };
    if (index < half)
        return at(index + 1, -1.0);
    if (n % 2 == 1 && index == half)
        return Point2D(0, vertical);
    return at(index - half - n % 2 + 1, 1.0);
}

void KelProcessorNode::layoutSide(const ViewPtr& view, const Ports& ports, bool below)
{
    const std::size_t n = ports.size();
    const Point2D centre = getLocation() + getCenter();
    for (std::size_t index = 0; index < n; ++index) {
        const auto& port = ports[index];
        if (below)
            connectOutputPort(view, port);
        else
            connectInputPort(view, port);
        port->setLocation(centre + portOffset(index, n, below) - port->getCenter());
    }
}

double KelProcessorNode::getInputsReachRightOf(double fromX) const
{
    double reach = 0;
    const std::size_t n = m_inputPorts.size();
    for (std::size_t index = 0; index < n; ++index) {
        const auto& port = m_inputPorts[index];
        // The disc the port shows, not its box, which holds room for a corona that may never show.
        const double radius = port ? port->getRadius() : 0.0;
        const Point2D at = portOffset(index, n, false);
        if (at.x + radius > fromX)
            reach = std::max(reach, -at.y + radius);
    }
    return reach;
}

template <class Archive>
void KelProcessorNode::serialize(Archive& archive, const unsigned int)
{
    archive & boost::serialization::base_object<KelNode>(*this);
    archive & m_inputPorts;
    archive & m_outputPorts;
}

template void KelProcessorNode::serialize(boost::archive::text_oarchive&, const unsigned int);
template void KelProcessorNode::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::gui::components
