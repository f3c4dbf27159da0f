#pragma once
// Where the files that a document refers to (images, style sheets) may come from: only from inside
// the document's folder. A document read from a file has its own folder; one read from text uses
// the style folder, which the editor sets at start-up (without it, text documents can refer to no
// file). Window thread only.

#include <string>

namespace vardun::tavik::svg {

class DocumentFolder {
public:
    /// The folder of documents read from text; empty (the default) refuses their references.
    static void setStyleFolder(const std::string& folder);
    static const std::string& getStyleFolder();

    /// True when the path, with "." and ".." resolved and symbolic links followed as far as they
    /// exist, lies inside the folder (the folder itself excluded). False for an empty folder.
    static bool isInside(const std::string& folder, const std::string& path);
};

}  // namespace vardun::tavik::svg
