#pragma once
// Keeps images under keys and loads them from files below a home directory: PNG files are decoded,
// SVG files rendered into an image of the drawing's size by the SVG code installed with
// setSvgDrawer. It also reads text files (style documents). The plug-in's manager derives from it and
// replaces loadImage by a lookup of the embedded images. Window thread only.

#include <functional>
#include <string>
#include <unordered_map>

#include "vardun/tavik/drawing/IDrawContext.h"
#include "vardun/tavik/resources/IResourceManager.h"

namespace vardun::tavik {

class FileResourceManager : public IResourceManager {
public:
    /// Draws the SVG document in a file into a context (the SVG builder's scene graph).
    using SvgDrawer = std::function<void(const std::string& path, const IDrawContext::Ptr& context)>;

    explicit FileResourceManager(std::string homeDir = {});
    virtual ~FileResourceManager();

    /// The process-wide manager (made on first use; "Dead Reference Detected" after exit).
    static FileResourceManager& Instance();
    /// Sets the singleton's home directory.
    static void setHomeDir(const std::string& path);
    /// Installs the SVG drawing used for ".svg" files; the SVG subsystem does it at start-up.
    static void setSvgDrawer(SvgDrawer drawer);

    /// The stored image; never loads.
    ISurface::Ptr getImage(const std::string& name, const Dimension& size) override;
    /// Loads a file named `name` again and replaces the stored image when that gives one.
    void reloadImage(const std::string& name) override;
    /// The file's lines, each ended by a line feed. A missing file raises IllegalStateException
    /// "file<path> dosent exists."; one that exists but cannot be read raises
    /// "file: <path> could not be read.".
    std::string getText(const std::string& name) override;
    /// Loads `file` and stores it under `key`; false (nothing stored) for a type it cannot load.
    virtual bool registerImage(const std::string& key, const std::string& file);
    virtual void putImage(const std::string& key, const ISurface::Ptr& image);
    /// The image of `file` below the home directory: PNG and SVG (exact, case-sensitive extension);
    /// empty for other types. A missing file raises "file: <path> dosent exists.".
    virtual ISurface::Ptr loadImage(const std::string& file);
    /// Home directory + "/" + name; "homeDir == NULL" without a home directory.
    virtual std::string getPath(const std::string& name);
    /// 1 when an image was removed, else 0.
    virtual std::size_t removeImage(const std::string& key);

    const std::string& getHomeDir() const { return m_homeDir; }

private:
    ISurface::Ptr renderSvg(const std::string& path);

    std::unordered_map<std::string, ISurface::Ptr> m_images;
    std::string m_homeDir;
};

}  // namespace vardun::tavik
