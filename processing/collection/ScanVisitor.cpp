/*
 * Keeps the folder table in step with the walk and passes plug-in files on together with the
 * folder they lie in. A root is entered before its walk, and a folder has to be entered before its
 * content, because children find their parent's row by its location text. Locations are therefore
 * stripped of trailing slashes before they are stored or looked up. Rows written here carry the
 * scan's stamp, by which the collection's clean-up tells them from folders that were not met.
 */
#include "processing/collection/ScanVisitor.h"

#include <filesystem>

#include "processing/collection/PluginCollection.h"
#include "vardun/com/files/FileSystem.h"

namespace com {

namespace fs = std::filesystem;
using vardun::cpsqlite::Int64Parameter;
using vardun::cpsqlite::Parameters;
using vardun::cpsqlite::TextParameter;

namespace {

std::string lastElement(const std::string& location)
{
    return fs::path(location).filename().string();
}

// For "/p/vst/a.so" this is "/p/vst", the text under which enterRoot or enterFolder stored the
// folder.
std::string parentLocation(const std::string& location)
{
    const auto parent = fs::path(location).parent_path().string();
    return parent.size() > 1 ? stripTrailingSlash(parent) : parent;  // the root keeps its "/"
}

}  // namespace

// m_executer is taken from m_database, which must therefore stay declared before it in the class.
ScanVisitor::ScanVisitor(PluginCollection& collection)
    : m_database(collection.getDataBase()), m_executer(m_database->getExecuter()), m_collection(collection)
{
}

void ScanVisitor::enterRoot(const std::string& folder)
{
    const auto location = stripTrailingSlash(folder);
    vardun::cpsqlite::DataBase::Rows rows;
    Parameters find{std::make_shared<TextParameter>(1, location)};
    m_executer->query("SELECT * FROM folders WHERE location = ?;", find, rows);
    if (rows.empty()) {
        m_executer->exec("INSERT INTO folders ( name, parentFolderID, location, scanstamp ) VALUES ( ?, ?, ?, ? );",
                         Parameters{std::make_shared<TextParameter>(1, lastElement(location)),
                                    std::make_shared<Int64Parameter>(2, 1), std::make_shared<TextParameter>(3, location),
                                    std::make_shared<Int64Parameter>(4, m_collection.getScanStamp())});
    } else if (rows.front()->get("parentFolderId") != "NULL") {
        // Also when an earlier scan stored it below another folder: configured folders hang below the root.
        m_executer->exec("UPDATE folders SET parentFolderID = ?, scanstamp=(SELECT scanstamp FROM currentscan) WHERE id=?;",
                         Parameters{std::make_shared<Int64Parameter>(1, 1),
                                    std::make_shared<Int64Parameter>(2, rows.front()->getInt64("id", 0))});
    }
}

bool ScanVisitor::enterFolder(const std::string& path)
{
    // A folder that is configured itself and also lies in another configured one can be met twice;
    // the later visit decides its parent.
    const auto location = stripTrailingSlash(path);
    const auto parent = parentLocation(location);
    vardun::cpsqlite::DataBase::Rows rows;
    Parameters find{std::make_shared<TextParameter>(1, location)};
    m_executer->query("SELECT * FROM folders WHERE location = ?;", find, rows);
    if (rows.empty()) {
        m_executer->exec("INSERT INTO folders ( name, parentFolderID, location, scanstamp ) VALUES ( ?, "
                         "( SELECT id FROM folders WHERE location = ? ), ?, ? );",
                         Parameters{std::make_shared<TextParameter>(1, lastElement(location)),
                                    std::make_shared<TextParameter>(2, parent), std::make_shared<TextParameter>(3, location),
                                    std::make_shared<Int64Parameter>(4, m_collection.getScanStamp())});
    } else {
        m_executer->exec("UPDATE folders SET parentFolderID=( SELECT id FROM folders WHERE location = ? ), "
                         "scanstamp=? WHERE location = ?;",
                         Parameters{std::make_shared<TextParameter>(1, parent),
                                    std::make_shared<Int64Parameter>(2, m_collection.getScanStamp()),
                                    std::make_shared<TextParameter>(3, location)});
    }
    return true;
}

void ScanVisitor::visitFile(const std::string& path)
{
    if (!vardun::com::isPluginFile(path))
        return;  // nothing to store: spare the two folder look-ups
    const auto folder = m_collection.getFolderByLocation(parentLocation(path));
    // Id 0 means that no row was found; throwing keeps a plug-in from being stored under a folder
    // that does not exist.
    if (folder.id == 0)
        throw InvalidPathEx();
    m_collection.addPluginFile(path, m_collection.getFolder(folder.id));
}

}  // namespace com
