#pragma once
// What the folder walk reports to: it asks before entering each folder and hands over every entry
// that is not a folder (and every plug-in bundle folder, which on Linux is one plug-in).

#include <string>

namespace vardun::com {

class IWalkerVisitor {
public:
    /// True to walk into the folder at `path`.
    virtual bool enterFolder(const std::string& path) = 0;
    /// Called for every entry that the walk does not treat as a folder.
    virtual void visitFile(const std::string& path) = 0;

protected:
    ~IWalkerVisitor() = default;
};

}  // namespace vardun::com
