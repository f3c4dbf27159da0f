/*
 * Builds an object tree with its scene graph from an SVG file or text. The constructor tells the
 * reader which class stands for each tag and which attributes are understood. buildFile and
 * buildString both run through build, which creates the root, lets the reader fill it, initialises
 * the objects and lastly applies the style sheet that the document names. The folder serves two
 * ends: the root gets it for the document's references, and the sheet must lie inside it. An error
 * on the way leaves as an exception, so no half-built tree is returned.
 */
#include "vardun/tavik/svg/SvgBuilder.h"

#include "vardun/com/files/FileSystem.h"
#include "vardun/tavik/svg/DocumentFolder.h"
#include "vardun/tavik/svg/StyleSheet.h"
#include "vardun/tavik/svg/SvgDefs.h"
#include "vardun/tavik/svg/SvgGroup.h"
#include "vardun/tavik/svg/SvgRoot.h"
#include "vardun/tavik/svg/SvgUse.h"
#include "vardun/tavik/svg/elements/SvgCircle.h"
#include "vardun/tavik/svg/elements/SvgEllipse.h"
#include "vardun/tavik/svg/elements/SvgImage.h"
#include "vardun/tavik/svg/elements/SvgLine.h"
#include "vardun/tavik/svg/elements/SvgPath.h"
#include "vardun/tavik/svg/elements/SvgPolygon.h"
#include "vardun/tavik/svg/elements/SvgPolyline.h"
#include "vardun/tavik/svg/elements/SvgRect.h"
#include "vardun/tavik/svg/elements/SvgText.h"
#include "vardun/tavik/svg/paint/SvgColorStop.h"
#include "vardun/tavik/svg/paint/SvgLinearGradient.h"
#include "vardun/tavik/svg/paint/SvgPattern.h"
#include "vardun/tavik/svg/paint/SvgRadialGradient.h"
#include "vardun/tavik/svg/elements/SvgStyle.h"

#include <boost/regex.hpp>

#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace vardun::tavik::svg {

namespace {

// A bare file name lies in the working folder: "." rather than an empty folder part, which would put
// its references at the file system's root.
std::string parentFolder(const std::string& fileName)
{
    // "icons/a.svg" gives "icons"; "a.svg" gives ".".
    const std::string parent = std::filesystem::path(fileName).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

// The lines joined with nothing between them; the '\r' of Windows line ends goes with the line end.
std::string joinLines(const std::string& text)
{
    std::istringstream in(text);
    std::string joined;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        joined += line;
    }
    return joined;
}

}  // namespace

SvgBuilder::SvgBuilder()
{
    registerElements();
    registerAttributes();
}

// A new element class needs its tag here, and a call in registerAttributes when it brings
// attributes of its own; SvgGroup, SvgDefs and SvgStyle have no call there.
void SvgBuilder::registerElements()
{
    m_reader.registerObject<SvgRoot>("svg");
    m_reader.registerObject<SvgLine>("line");
    m_reader.registerObject<SvgRect>("rect");
    m_reader.registerObject<SvgGroup>("g");
    m_reader.registerObject<SvgText>("text");
    m_reader.registerObject<SvgPath>("path");
    m_reader.registerObject<SvgCircle>("circle");
    m_reader.registerObject<SvgEllipse>("ellipse");
    m_reader.registerObject<SvgDefs>("defs");
    m_reader.registerObject<SvgUse>("use");
    m_reader.registerObject<SvgPolyline>("polyline");
    m_reader.registerObject<SvgPolygon>("polygon");
    m_reader.registerObject<SvgImage>("image");
    m_reader.registerObject<SvgStyle>("style");
    m_reader.registerObject<SvgLinearGradient>("linearGradient");
    m_reader.registerObject<SvgRadialGradient>("radialGradient");
    m_reader.registerObject<SvgPattern>("pattern");
    m_reader.registerObject<SvgColorStop>("stop");
}

void SvgBuilder::registerAttributes()
{
    SvgRoot::registerAttributes(m_reader);
    SvgObject::registerAttributes(m_reader);
    SvgLine::registerAttributes(m_reader);
    SvgRect::registerAttributes(m_reader);
    SvgText::registerAttributes(m_reader);
    SvgPath::registerAttributes(m_reader);
    SvgCircle::registerAttributes(m_reader);
    SvgEllipse::registerAttributes(m_reader);
    SvgUse::registerAttributes(m_reader);
    SvgPolyline::registerAttributes(m_reader);
    SvgPolygon::registerAttributes(m_reader);
    SvgImage::registerAttributes(m_reader);
    SvgLinearGradient::registerAttributes(m_reader);
    SvgRadialGradient::registerAttributes(m_reader);
    SvgColorStop::registerAttributes(m_reader);
    SvgPattern::registerAttributes(m_reader);
}

SvgObject::Ptr SvgBuilder::build(const std::string& source, bool fromFile)
{
    const SvgRoot::Ptr root = SvgRoot::create(graphicElements::SceneGraph::create(), fromFile);
    const std::string folder = fromFile ? parentFolder(source) : DocumentFolder::getStyleFolder();
    // A text without a style folder leaves the root's folder unset; adding the slash to an empty
    // name would make it "/".
    if (fromFile || !folder.empty())
        root->setFolder(folder + "/");
    m_reader.setClosure(root.get());
    SvgRoot* slotRoot = root.get();
    // Connected before the read, because objects are created during it and registerObject has to
    // hear of them with their tags.
    m_reader.connectObjectCreated(
        [slotRoot](const SvgObject::Ptr& object, const std::string& tag) { slotRoot->registerObject(object, tag); });
    if (fromFile)
        m_reader.buildFileWithRoot(source, root);
    else
        m_reader.buildStringWithRoot(source, root);
    // Runs when the tree is complete and before the sheet, whose rules only fill what the
    // elements' styles lack by then.
    root->initObjects();
    // A file is read a second time here, now as plain text, to search for the instruction.
    const std::string href = fromFile ? findStylesheetHrefInFile(source) : findStylesheetHref(source);
    if (!href.empty()) {
        // A named sheet that cannot be loaded throws and fails the whole build; an empty one is
        // skipped.
        const std::string sheet = readStylesheetFile(folder, href);
        if (!sheet.empty())
            applyStyleSheet(sheet, *root->getRelatedSceneGraph());
    }
    return root;
}

SvgObject::Ptr SvgBuilder::buildFile(const std::string& fileName) { return build(fileName, true); }

SvgObject::Ptr SvgBuilder::buildString(const std::string& text) { return build(text, false); }

std::string SvgBuilder::findStylesheetHref(const std::string& text)
{
    static const boost::regex instruction("<?xml-stylesheet.*?href= *['\"](.*?)['\"]");
    boost::smatch match;
    // Only the first match counts: <?xml-stylesheet type="text/css" href="main.css"?> gives
    // main.css. No match gives an empty string, which build takes as no sheet.
    return boost::regex_search(text, match, instruction) ? match[1].str() : std::string();
}

std::string SvgBuilder::findStylesheetHrefInFile(const std::string& fileName)
{
    const auto text = vardun::com::readRegularFile(fileName, vardun::com::kMaxStyleFileBytes);
    // A document that cannot be read here counts as one without a sheet, whereas a named sheet
    // that cannot be read is an error in readStylesheetFile.
    if (!text)
        return std::string();
    return findStylesheetHref(joinLines(*text));
}

std::string SvgBuilder::readStylesheetFile(const std::string& folder, const std::string& href)
{
    const std::string path = folder + "/" + href;
    // A sheet that is no regular file (a FIFO, /dev/zero) is a sheet that cannot be loaded.
    std::optional<std::string> text;
    // An empty folder stays empty so that isInside refuses it; with the slash it would become the
    // root folder and admit paths far outside. For the folder "/doc", "css/a.css" passes and
    // "../a.css" does not.
    if (DocumentFolder::isInside(folder.empty() ? std::string() : folder + "/", path))
        text = vardun::com::readRegularFile(path, vardun::com::kMaxStyleFileBytes);
    // A refused path and an unreadable file end in the same error.
    if (!text)
        throw std::runtime_error("loading " + path + " failed.");
    return joinLines(*text);
}

}  // namespace vardun::tavik::svg
