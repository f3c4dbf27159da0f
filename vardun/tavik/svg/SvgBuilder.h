#pragma once
// Turns one SVG document (a file or a text) into a tree of SVG objects whose graphic elements are
// filed in a new scene graph, and returns the document root (an SvgRoot) that keeps them all. After
// the tree is built the root initialises its objects and resolves references by id; then the one
// style sheet an xml-stylesheet instruction names is applied.
//
// A builder builds one document: each build connects the new root to the reader for the reader's
// lifetime. Construct a builder per document. Window thread only.
//
// Files that a document refers to must lie inside its folder (DocumentFolder): the file's folder,
// or the style folder for a text.

#include "vardun/tavik/svg/SvgReader.h"

#include <memory>
#include <string>

namespace vardun::tavik::svg {

class SvgBuilder {
public:
    SvgBuilder();
    virtual ~SvgBuilder() = default;
    SvgBuilder(const SvgBuilder&) = delete;
    SvgBuilder& operator=(const SvgBuilder&) = delete;

    /// The document of the file; its root gets the default style and the file's folder + "/".
    /// Raises XmlException ("Couldn't load " + name ...) and the style sheet's runtime error.
    SvgObject::Ptr buildFile(const std::string& fileName);
    /// The document of the text ("Error parsing xml." ...); no default style; the root's folder is
    /// the style folder + "/" when one is set.
    SvgObject::Ptr buildString(const std::string& text);

    /// The href of the first xml-stylesheet instruction; empty when there is none.
    static std::string findStylesheetHref(const std::string& text);
    /// The same over the file's lines joined without line ends; empty when it cannot be opened.
    static std::string findStylesheetHrefInFile(const std::string& fileName);
    /// The lines of folder + "/" + href joined without line ends. Raises std::runtime_error
    /// "loading <path> failed." when it cannot be opened or lies outside the folder.
    static std::string readStylesheetFile(const std::string& folder, const std::string& href);

private:
    void registerElements();
    void registerAttributes();
    SvgObject::Ptr build(const std::string& source, bool fromFile);

    SvgReader m_reader;
};

}  // namespace vardun::tavik::svg
