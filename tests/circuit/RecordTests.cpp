// The circuit components' records in a text archive: classes, texts, bounds, ports, IO flags and
// labels, connection ends and packet contents come back with the same sharing, and loaded
// connections follow their ends again.

#include <list>
#include <memory>
#include <sstream>
#include <string>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelPacket.h"

using namespace kel::gui::components;
using kel::gui::ViewObject;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

namespace {

using Views = std::list<std::shared_ptr<ViewObject>>;
using VolumeNode = KelConcreteProcessor<processorTypes::Volume>;
using InputLink = KelConcreteConnection<connectionTypes::ProcessorInput>;

// The archive meets these objects only through ViewObject pointers, so it must be told the
// concrete classes beforehand. Boost numbers them in the order of registration and the text refers
// to them by number, so save() and load() share this one list; a different order on either side
// would break the reading.
template <class Archive>
void registerClasses(Archive& archive)
{
    archive.template register_type<InputLink>();
    archive.template register_type<KelConcreteIO<ioTypes::Input>>();
    archive.template register_type<KelConcreteIO<ioTypes::Output>>();
    archive.template register_type<KelConcreteParameter<contollerTypes::StdKnob>>();
    archive.template register_type<KelPacket>();
    archive.template register_type<VolumeNode>();
}

std::string save(const Views& views)
{
    std::ostringstream text;
    {
        // The inner block destroys the archive before the text is taken, because a Boost archive
        // may still write in its destructor.
        boost::archive::text_oarchive archive(text);
        registerClasses(archive);
        archive << views;
    }
    return text.str();
}

Views load(const std::string& text)
{
    std::istringstream in(text);
    boost::archive::text_iarchive archive(in);
    // Must come before the first read, as it comes before the first write in save(), or the class
    // numbers in the text would mean nothing to the reader.
    registerClasses(archive);
    Views views;
    archive >> views;
    return views;
}

// Gives null when the object at `index` is of another class, so checking the pointer checks the
// class. `index` must be below the list's size: the iterator is advanced with no test for the end.
template <class T>
std::shared_ptr<T> at(const Views& views, std::size_t index)
{
    auto it = views.begin();
    std::advance(it, static_cast<long>(index));
    return std::dynamic_pointer_cast<T>(*it);
}

}  // namespace

TEST(ComponentRecords, ACircuitComesBackWithItsClassesFieldsAndSharing)
{
    auto node = VolumeNode::create();
    node->setName("Volume 2");
    node->setBounds(Rectangle(100, 100, 40, 40));
    node->createPorts(1, 2);
    auto input = node->getInputPorts()[0];
    input->setBounds(Rectangle(110, 50, 10, 10));
    node->getOutputPorts()[1]->setFlag(KelIO::kActiveBit, true);
    auto link = InputLink::create();
    // The source is the very port the node lists, so the archive reaches one object by two ways.
    link->setSource(input);
    link->setTarget(node);
    const std::string pairName = link->getName();
    auto knob = KelConcreteParameter<contollerTypes::StdKnob>::create();
    knob->setLowerFlagText("0.250");
    auto packed = VolumeNode::create();
    packed->setBounds(Rectangle(0, 0, 20, 20));
    auto packet = KelPacket::create();
    packet->add(packed);
    packet->pack();

    // The order here fixes the indices used with at(). The packed node is not listed, so it can
    // come back only through the packet's record.
    const Views loaded = load(save({node, link, knob, packet}));

    ASSERT_EQ(loaded.size(), 4u);
    auto node2 = at<VolumeNode>(loaded, 0);
    auto link2 = at<InputLink>(loaded, 1);
    auto knob2 = at<KelConcreteParameter<contollerTypes::StdKnob>>(loaded, 2);
    auto packet2 = at<KelPacket>(loaded, 3);
    ASSERT_TRUE(node2 && link2 && knob2 && packet2);

    EXPECT_EQ(node2->getName(), "Volume 2");
    EXPECT_EQ(node2->getUpperFlagText(), "Volume 2");
    EXPECT_EQ(node2->getTooltipText(), "changes volume");
    EXPECT_EQ(node2->getBounds(), Rectangle(100, 100, 40, 40));
    ASSERT_EQ(node2->getInputPorts().size(), 1u);
    ASSERT_EQ(node2->getOutputPorts().size(), 2u);
    auto output2 = std::dynamic_pointer_cast<KelConcreteIO<ioTypes::Output>>(node2->getOutputPorts()[1]);
    ASSERT_NE(output2, nullptr);
    EXPECT_EQ(output2->getName(), "Volume 2_output_2");
    // Names and display texts count ports from 1, so index 1 is output 2.
    EXPECT_EQ(output2->getDisplayText(), "2");
    EXPECT_TRUE(output2->testFlag(KelIO::kActiveBit));
    EXPECT_EQ(output2->getTypeName(), "kel.gui.io.Output");

    // One object for the port the node lists and the link's source.
    EXPECT_EQ(link2->getSource(), node2->getInputPorts()[0]);
    EXPECT_EQ(link2->getTarget(), node2);
    EXPECT_EQ(link2->getName(), pairName);
    EXPECT_EQ(link2->getTypeName(), "kel.gui.connection.ProcessorInput");
    // The loaded link follows its ends again.
    node2->getInputPorts()[0]->setLocation(300, 300);
    // The bounds span the centres of the two ends: the port, 10 x 10 at (300, 300), has its centre
    // at (305, 305), the node at (120, 120), and 305 - 120 = 185 both ways.
    EXPECT_EQ(link2->getBounds(), Rectangle(120, 120, 185, 185));

    EXPECT_EQ(knob2->getLowerFlagText(), "0.250");
    EXPECT_NE(knob2->getKnob(), nullptr);
    EXPECT_EQ(knob2->getTypeName(), "kel.gui.parameter.StdKnob");

    ASSERT_EQ(packet2->getCount(), 1u);
    const auto& [component, offset] = packet2->getPackedComponents().front();
    // Offsets count from the upper left corner of the packed group, and a lone component is the
    // whole group.
    EXPECT_EQ(offset, Point2D(0, 0));
    EXPECT_FALSE(component->isVisible());
    EXPECT_EQ(packet2->getTypeName(), "kel.gui.internal.Packet");
    EXPECT_EQ(component->getPtr(), std::static_pointer_cast<vardun::tavik::components::AComponent>(component));
}
