#pragma once
// The collection's crash journal: the plug-in modules kept out of process because loading them
// ended a process, and the loads in process going on now. A process writes "loading" before it
// loads a module in process and takes it out after; a loading entry whose process has ended means
// that module ended its host, and the next reader turns it into a mark. The scan marks a module
// whose probe ended or hung its helper and clears the mark of one it probes soundly. A marked module
// is not loaded in process until then: its node stays silent and says why.
//
// The file ("corvane_crash_journal" in the settings' base folder) is shared by every process of the
// install, each change made under an advisory lock of the file (flock), tried for up to a second; a
// journal that cannot be locked or written is passed by (the load goes ahead unrecorded), since the
// journal only guards against a second crash. Lines, one per module or load:
//   loading PID START SERIAL MODULE    (START: the process's start time, so a reused id is told apart)
//   crashed MODULE<tab>REASON
// Lines of another form are dropped at the next change. An empty journal stays as an empty file.
//
// Threads: any; every call opens, locks and closes the file itself. Not for the audio thread.

#include <memory>
#include <set>
#include <string>

namespace com {

class CrashJournal {
public:
    /// The journal kept in `path`.
    explicit CrashJournal(std::string path);
    /// The journal of the settings' base folder.
    static CrashJournal ofCollection();
    /// The file name in the base folder.
    static constexpr const char* kFileName = "corvane_crash_journal";

    /// Why `module` is kept out of process (the reason of its mark), empty when it is not. Loads
    /// of processes that have ended become marks first.
    std::string whyKeptOut(const std::string& module) const;
    /// Every module kept out of process, as whyKeptOut would answer for each.
    std::set<std::string> keptOut() const;
    /// Marks `module` (replacing an earlier mark) with `reason`.
    void mark(const std::string& module, const std::string& reason) const;
    /// Takes the mark of `module` away (a probe found it sound).
    void clear(const std::string& module) const;

    /// A load in process recorded in the journal for as long as it lives.
    class Load {
    public:
        ~Load();
        Load(const Load&) = delete;
        Load& operator=(const Load&) = delete;

    private:
        friend class CrashJournal;
        Load(std::string path, std::string entry) : m_path(std::move(path)), m_entry(std::move(entry)) {}
        std::string m_path;
        std::string m_entry;
    };
    /// Records that this process now loads `module` in process; the entry goes with the result.
    /// A module kept out is not recorded: empty, with the reason of its mark in `keptOutBecause`.
    [[nodiscard]] std::unique_ptr<Load> beginLoad(const std::string& module, std::string& keptOutBecause) const;

    /// The reason written for a module whose loading process ended.
    static constexpr const char* kEndedWhileLoading = "a host ended while it loaded this module";

private:
    std::string m_path;
};

}  // namespace com
