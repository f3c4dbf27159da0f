// The view archive's forms: what the editor writes (the map's views, the view record, the view
// state) comes back through the chunk with every field and the same sharing; archives of the older
// versions, made by hand with their own class orders, read with theirs; writing any version but the
// current one is refused before anything is registered.

#include <gtest/gtest.h>
#include <unistd.h>

#include <list>
#include <map>
#include <iterator>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/utility.hpp>

#include "gui/KelBrowserCircuit.h"
#include "gui/ViewArchiveTypes.h"
#include "gui/ViewFactory.h"
#include "gui/ViewModelMap.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/KelHover.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "processing/StateInputArchive.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/hosting/PluginInfo.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ParameterAdapter.h"
#include "support/ScriptedDialogs.h"
#include "viewstate/ViewStateRig.h"

namespace {

using namespace corvane::test;
using namespace corvane::test::viewstate;
namespace gc = kel::gui::components;

using ViewArchive = ViewStateRig;

struct Fields {
    std::string type, name, upper, lower;
    vardun::tavik::Rectangle bounds;
    bool visible;
    bool operator==(const Fields&) const = default;
    friend void PrintTo(const Fields& f, std::ostream* out)
    {
        *out << f.type << " '" << f.name << "' [" << f.upper << "|" << f.lower << "] " << f.bounds.getX() << ","
             << f.bounds.getY() << " " << f.bounds.getWidth() << "x" << f.bounds.getHeight()
             << (f.visible ? " visible" : " hidden");
    }
};

std::vector<Fields> fieldsOf(const KelCircuidView& view)
{
    std::vector<Fields> fields;
    for (const auto& reference : view.getContentPanel()->getComponents())
        if (auto c = std::dynamic_pointer_cast<KelComponent>(reference.get()))
            fields.push_back({c->getTypeName(), c->getName(), c->getUpperFlagText(), c->getLowerFlagText(),
                              c->getBounds(), c->isVisible()});
    return fields;
}

/// The first parameter of the processor model paired with `node` in `instance`'s map, or null.
template <class Node>
std::shared_ptr<kel::processing::IParameter> firstParameterOf(Instance& instance, const Node& node)
{
    auto model = std::dynamic_pointer_cast<kel::processing::IProcessor>(instance.getViewModelMap()->getModel(node));
    if (!model)
        return nullptr;
    kel::processing::ModelObject::ParameterList parameters;
    model->getParameters("*", parameters);
    return parameters.empty() ? nullptr : std::static_pointer_cast<kel::processing::IParameter>(parameters.front());
}

/// The host's setChunk on its chunk thread. A refused chunk fails with the text of the box it shows.
void load(Instance& instance, const Chunk& chunk)
{
    const corvane::test::ScriptedDialogs::Scope dialogs;
    ASSERT_GT(onChunkThread([&] { return loadInto(instance, chunk); }), 0)
        << (dialogs->requests().empty() ? std::string() : dialogs->requests().front().text);
    EXPECT_TRUE(dialogs->requests().empty());
}

/// The first editor's instance saved and its chunk loaded into the second's, as a host copies a
/// plug-in.
template <class Editors>
void copyFirstIntoSecond(Editors& editors)
{
    load(*editors[1].instance, onChunkThread([&] { return chunkOf(*editors[0].instance); }));
}

template <class T>
std::shared_ptr<T> firstOf(const KelCircuidView& view)
{
    for (const auto& reference : view.getContentPanel()->getComponents())
        if (auto found = std::dynamic_pointer_cast<T>(reference.get()))
            return found;
    return nullptr;
}

TEST_F(ViewArchive, aViewComesBackThroughTheChunkWithEveryFieldAndTheSameSharing)
{
    open(0);
    open(1);
    auto view = editors[0].editor->getMainView();
    auto volume = addVolume(0, Point2D(5300, 5150));
    auto other = addVolume(0, Point2D(5500, 5150));
    auto* control = kel::gui::getControlForComponent(view);
    // The nodes' own ports are the connection's ends: one object in both places after reading.
    auto output = volume->getOutputPorts().at(0);
    ASSERT_TRUE(control->connect(view, output, other->getInputPorts().at(0)));
    volume->setLowerFlagText("lower");
    output->setDisplayText("label of the output");
    auto knob = firstOf<gc::KelParameter>(*view);
    ASSERT_TRUE(knob);
    knob->setVisible(false);
    const auto before = fieldsOf(*view);

    ASSERT_NO_FATAL_FAILURE(copyFirstIntoSecond(editors));
    auto read = editors[1].editor->getMainView();
    ASSERT_TRUE(read);
    EXPECT_EQ(fieldsOf(*read), before);

    std::vector<std::shared_ptr<gc::KelProcessorNode>> nodes;
    for (const auto& reference : read->getContentPanel()->getComponents())
        if (auto node = std::dynamic_pointer_cast<gc::KelConcreteProcessor<gc::processorTypes::Volume>>(reference.get()))
            nodes.push_back(node);
    auto link = firstOf<gc::KelConcreteConnection<gc::connectionTypes::IO>>(*read);
    ASSERT_EQ(nodes.size(), 2u);
    ASSERT_TRUE(link);
    if (nodes[0]->getLocation().x > nodes[1]->getLocation().x)
        std::swap(nodes[0], nodes[1]);
    ASSERT_EQ(nodes[0]->getOutputPorts().size(), 1u);
    ASSERT_EQ(nodes[1]->getInputPorts().size(), 1u);
    EXPECT_EQ(link->getSource(), nodes[0]->getOutputPorts()[0]) << "the port is one object, not a copy";
    EXPECT_EQ(link->getTarget(), nodes[1]->getInputPorts()[0]);
    EXPECT_EQ(nodes[0]->getOutputPorts()[0]->getDisplayText(), "label of the output");
    EXPECT_TRUE(editors[1].instance->getViewModelMap()->getModel(link)) << "the connection is paired again";
    EXPECT_EQ(read->getContentPanel()->getComponents().size(), view->getContentPanel()->getComponents().size())
        << "the selection is made by the view, never read";
}

// Hosted plug-ins and a script plug-in in the view, with a knob on a parameter of each. Their models
// file parameters under several groups ("midi config", "editor" and their own), a table whose
// order the state must carry in a form the checking reader accepts.
TEST_F(ViewArchive, hostedAndScriptNodesWithKnobsOnTheirParametersComeBackThroughTheChunk)
{
    open(0);
    open(1);
    auto view = editors[0].editor->getMainView();
    auto* control = kel::gui::getControlForComponent(view);
    auto& factory = kel::gui::components::getComponentFactory(view);
    struct Plugin {
        const char* location;
        int format;
    };
    int made = 0;
    for (const Plugin plugin : {Plugin{"/usr/lib/vst/3BandEQ-vst.so", kel::processing::kFormatVst2},
                                Plugin{CORVANE_DIST_DIR "/scripts/gain.lua", kel::processing::kFormatLua}}) {
        if (::access(plugin.location, R_OK) != 0)
            continue;
        ::processing::PluginInfo info;
        info.location = plugin.location;
        info.plugin_type = plugin.format;
        auto node = factory.getPluginCreator()(view, info);
        ASSERT_TRUE(node) << plugin.location;
        control->addNode(view, node);
        node->setLocation(Point2D(5200 + 200 * made, 5200));
        auto parameter = firstParameterOf(*editors[0].instance, node);
        ASSERT_TRUE(parameter) << plugin.location;
        kel::gui::getBrowserCircuit()->connectParameter(view, node, parameter);
        ++made;
    }
    if (made == 0)
        GTEST_SKIP() << "neither 3BandEQ-vst.so nor the shipped gain.lua is there";
    const auto before = fieldsOf(*view);

    ASSERT_NO_FATAL_FAILURE(copyFirstIntoSecond(editors));
    auto read = editors[1].editor->getMainView();
    ASSERT_TRUE(read);
    EXPECT_EQ(fieldsOf(*read), before);
}

// A chunk of the demo circuit (entry, Volume 0.6, Pan 0.75, exit, in the editor's view) saved by
// corvane-circuit-view before a processor's parameter table was written as a list: the table in
// the container's own form still reads.
TEST_F(ViewArchive, aChunkWithTheOlderParameterTableStillLoads)
{
    open(0);
    std::ifstream file(CORVANE_SOURCE_DIR "/tests/viewstate/data/demo-view-table-v0.chunk", std::ios::binary);
    ASSERT_TRUE(file) << "the fixture is missing";
    const Chunk chunk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_NO_FATAL_FAILURE(load(*editors[0].instance, chunk));

    auto view = editors[0].editor->getMainView();
    ASSERT_TRUE(view);
    std::map<std::string, float> firstValues;
    for (const auto& reference : view->getContentPanel()->getComponents()) {
        auto node = std::dynamic_pointer_cast<gc::KelProcessorNode>(reference.get());
        if (!node)
            continue;
        auto parameter = firstParameterOf(*editors[0].instance, node);
        ASSERT_TRUE(parameter) << node->getName() << " is not paired with a processor that has parameters";
        firstValues[node->getName()] = parameter->getValue();
    }
    ASSERT_EQ(firstValues.size(), 2u);
    EXPECT_FLOAT_EQ(firstValues["Volume"], 0.6f);
    EXPECT_FLOAT_EQ(firstValues["Pan"], 0.75f);
}

/// The current fixed classes as a version-1 writer registered them (no packet), then the view
/// factory's node views.
void registerVersion1(boost::archive::text_oarchive& archive)
{
    using namespace gc;
    archive.register_type<KelConcreteConnection<connectionTypes::IO>>();
    archive.register_type<KelConcreteConnection<connectionTypes::ProcessorInput>>();
    archive.register_type<KelConcreteConnection<connectionTypes::ProcessorOutput>>();
    archive.register_type<KelConcreteConnection<connectionTypes::ProcessorParameter>>();
    archive.register_type<KelConcreteConnection<connectionTypes::Parameter>>();
    archive.register_type<KelConcreteConnection<connectionTypes::ParameterOP>>();
    archive.register_type<KelConcreteIO<ioTypes::Input>>();
    archive.register_type<KelConcreteIO<ioTypes::Output>>();
    archive.register_type<KelConcreteIO<ioTypes::Entry>>();
    archive.register_type<KelConcreteIO<ioTypes::Exit>>();
    archive.register_type<KelConcreteParameter<contollerTypes::StdKnob>>();
    archive.register_type<KelSelection>();
    archive.register_type<KelHover>();
    archive.register_type<KelFlag>();
    kel::gui::ViewFactory::instance().registerArchiveTypes(archive);
}

using ViewStatePairs = std::list<std::pair<std::shared_ptr<KelComponent>, float>>;

/// A view archive as the writer of `version` made it: its registration, no map views, the view
/// record, then the view state `pairs`.
std::string viewArchive(int version, const ViewStatePairs& pairs)
{
    auto view = KelCircuidView::create();
    std::ostringstream text;
    {
        boost::archive::text_oarchive archive(text);
        if (version == 0)
            kel::gui::registerVersion0ViewTypes(archive);
        else if (version == 1)
            registerVersion1(archive);
        else
            kel::gui::registerViewArchiveTypes(archive, version);
        const std::list<std::shared_ptr<kel::gui::ViewObject>> mapViews;
        archive << mapViews;
        archive << view;
        archive << pairs;
    }
    return text.str();
}

/// A view archive of an older writer: a Volume node with its input port and an entry joined to the port.
std::string olderViewArchive(int version)
{
    auto node = gc::KelConcreteProcessor<gc::processorTypes::Volume>::create();
    node->setName("old volume");
    node->setBounds(vardun::tavik::Rectangle(5100, 5100, 57, 57));
    auto entry = gc::KelConcreteIO<gc::ioTypes::Entry>::create();
    entry->setName("old entry");
    entry->setBounds(vardun::tavik::Rectangle(5000, 5000, 40, 40));
    return viewArchive(version, {{node, 4.0f}, {entry, 4.5f}});
}

TEST_F(ViewArchive, archivesOfTheOlderVersionsReadWithTheirOwnClassOrder)
{
    open(0);
    for (const int version : {0, 1}) {
        SCOPED_TRACE("version " + std::to_string(version));
        const auto text = olderViewArchive(version);
        {
            std::istringstream in(text);
            kel::processing::StateInputArchive archive(in);
            auto view = editors[0].editor->loadView(archive, version);
            ASSERT_TRUE(view) << "the archive was not read";
            auto node = firstOf<gc::KelConcreteProcessor<gc::processorTypes::Volume>>(*view);
            auto entry = firstOf<gc::KelConcreteIO<gc::ioTypes::Entry>>(*view);
            ASSERT_TRUE(node && entry) << "the classes came back as others";
            EXPECT_EQ(node->getName(), "old volume");
            EXPECT_EQ(entry->getLocation(), Point2D(5000, 5000));
            kel::processing::CorvanePlug::unregisterView(view);
        }
        // Read with the current order the same numbers name other classes.
        std::istringstream in(text);
        kel::processing::StateInputArchive archive(in);
        auto misread = editors[0].editor->loadView(archive, 3);
        EXPECT_FALSE(misread && firstOf<gc::KelConcreteProcessor<gc::processorTypes::Volume>>(*misread) &&
                     firstOf<gc::KelConcreteIO<gc::ioTypes::Entry>>(*misread));
        if (misread)
            kel::processing::CorvanePlug::unregisterView(misread);
    }
}

TEST_F(ViewArchive, aFlagReadWithoutItsTargetStaysHiddenAndUnconnected)
{
    open(0);
    auto node = gc::KelConcreteProcessor<gc::processorTypes::Volume>::create();
    node->setName("tagged");
    node->setBounds(vardun::tavik::Rectangle(5100, 5100, 57, 57));
    auto tag = gc::KelFlag::create();
    tag->setTarget(node);
    auto loose = gc::KelFlag::create();  // its target was never written
    ASSERT_TRUE(tag->isVisible() && loose->isVisible());
    const auto text = viewArchive(3, {{node, 4.0f}, {tag, 1.0f}, {loose, 1.0f}});

    std::istringstream in(text);
    kel::processing::StateInputArchive archive(in);
    auto view = editors[0].editor->loadView(archive, 3);
    ASSERT_TRUE(view) << "the archive was not read";
    auto readNode = firstOf<gc::KelConcreteProcessor<gc::processorTypes::Volume>>(*view);
    ASSERT_TRUE(readNode);
    std::shared_ptr<gc::KelFlag> readTag, readLoose;
    for (const auto& reference : view->getContentPanel()->getComponents())
        if (auto flag = std::dynamic_pointer_cast<gc::KelFlag>(reference.get()))
            (flag->getTarget() ? readTag : readLoose) = flag;
    ASSERT_TRUE(readTag && readLoose) << "both flags come back";
    EXPECT_EQ(readTag->getTarget(), readNode);
    EXPECT_TRUE(readTag->isVisible());
    EXPECT_FALSE(readLoose->isVisible()) << "a flag without target shows a loose tag";
    // Unconnected: the tagged node's visibility reaches its own flag only.
    readNode->setVisible(false);
    EXPECT_FALSE(readTag->isVisible());
    readNode->setVisible(true);
    EXPECT_TRUE(readTag->isVisible());
    EXPECT_FALSE(readLoose->isVisible());
    kel::processing::CorvanePlug::unregisterView(view);
}

TEST_F(ViewArchive, aViewKeptFromAnOlderChunkIsSavedAtTheCurrentVersion)
{
    // What the reader leaves a closed editor after a version-1 chunk: its view text and version.
    ASSERT_FALSE(editors[0].editor->isOpen());
    editors[0].editor->setStoredViewState(olderViewArchive(1), 1);
    const auto chunk = onChunkThread([&] { return chunkOf(*editors[0].instance); });
    ASSERT_EQ(countOf(chunk, "serialization::archive"), 2u) << "the kept view is in the chunk";

    open(1);
    ASSERT_GT(onChunkThread([&] { return loadInto(*editors[1].instance, chunk); }), 0);
    auto view = editors[1].editor->getMainView();
    ASSERT_TRUE(view);
    auto node = firstOf<gc::KelConcreteProcessor<gc::processorTypes::Volume>>(*view);
    auto entry = firstOf<gc::KelConcreteIO<gc::ioTypes::Entry>>(*view);
    ASSERT_TRUE(node && entry) << "the version-1 classes were written under the current numbers";
    EXPECT_EQ(node->getName(), "old volume");
    EXPECT_EQ(entry->getName(), "old entry");
}

TEST(ViewArchiveWriting, anyVersionButTheCurrentIsRefusedBeforeAClassIsRegistered)
{
    for (const int version : {0, 1, 2, 4}) {
        SCOPED_TRACE(version);
        std::ostringstream text;
        boost::archive::text_oarchive archive(text);
        try {
            kel::gui::registerViewArchiveTypes(archive, version);
            ADD_FAILURE() << "writing was not refused";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "registering an invalid archive version");
        }
        // Nothing was registered: an entry written through its base is an unknown class.
        const std::shared_ptr<kel::gui::ViewObject> entry = gc::KelConcreteIO<gc::ioTypes::Entry>::create();
        EXPECT_THROW(archive << entry, boost::archive::archive_exception);
    }
}

}  // namespace
