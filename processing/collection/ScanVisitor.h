#pragma once
// The folder walk's visitor during a plug-in scan: keeps one folder row per folder met (below the
// root for a configured folder, below its parent's row otherwise) and hands every plug-in file to
// the collection. Made by the scan for one scan; holds the database connection for its life.

#include <exception>
#include <memory>
#include <string>

#include "vardun/com/files/IWalkerVisitor.h"
#include "vardun/cpsqlite/DataBase.h"

namespace com {

class PluginCollection;

class ScanVisitor : public vardun::com::IWalkerVisitor {
public:
    /// A file whose folder has no row.
    class InvalidPathEx : public std::exception {
    public:
        const char* what() const noexcept override { return "invalid path"; }
    };

    explicit ScanVisitor(PluginCollection& collection);

    /// The row of a configured folder: made below the root, or moved there, stamped.
    void enterRoot(const std::string& folder);
    /// The walker's question for a folder: its row is made or re-parented and stamped; always true.
    bool enterFolder(const std::string& path) override;
    /// A plug-in file goes to the collection; other files are passed over.
    void visitFile(const std::string& path) override;

private:
    std::shared_ptr<vardun::cpsqlite::DataBase> m_database;
    std::shared_ptr<vardun::cpsqlite::DataBase::Executer> m_executer;
    PluginCollection& m_collection;
};

}  // namespace com
