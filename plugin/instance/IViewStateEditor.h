#pragma once
// What the state writer and reader of a plug-in instance need of its editor: whether it shows a
// view, its lock, writing the shown view into a view archive, reading one and showing it, and the
// view text it keeps while closed. The plug-in's editor (CorvaneEditor) implements it; the plug-in
// object's state code (CorvanePlug) finds it through the host's getEditor, so it knows nothing of the
// editor's classes.
//
// Threads: any thread that saves or loads the state, holding the UI lock (the window thread holds
// it already); the kept text's calls need no UI lock.

#include <cstdint>
#include <mutex>
#include <string>

namespace boost::archive {
class text_oarchive;
class text_iarchive;
}  // namespace boost::archive

namespace kel::processing {

class IViewStateEditor {
public:
    using ViewStateLock = std::unique_lock<std::recursive_timed_mutex>;

    /// True while the editor has a parent window (a view is shown).
    virtual bool isOpen() const = 0;
    /// The editor's own lock within `microseconds` (shortened in tests), else DeadLockException.
    virtual ViewStateLock lockViewState(std::int64_t microseconds) = 0;
    /// Writes the shown view into `archive` (saveView with getMainView); IllegalStateException
    /// "serialization of view failed: ..." on any failure.
    virtual void saveMainView(boost::archive::text_oarchive& archive) = 0;
    /// Reads a view written by saveMainView (of archive `version`) and shows it with setMainView;
    /// false, with the shown view left, when it cannot be read.
    virtual bool loadMainView(boost::archive::text_iarchive& archive, int version) = 0;
    /// Shows a new view of the instance's circuit in place of the shown one (a state without its
    /// view part): the entries and exits, and every node, knob and connection the circuit holds.
    virtual void showNewMainView() = 0;
    /// The last view text the editor wrote at close or was handed, and its version: what a save
    /// writes while the editor is closed.
    virtual std::string getLastViewState(int& version) const = 0;
    /// A view text of an older archive `version` read and written again at the current version
    /// (the view-model map the instance has now pairs and is locked again, as by saveMainView); empty
    /// when it cannot be read. For a save while the editor is closed: a chunk carries one version.
    virtual std::string rewriteViewState(const std::string& text, int version) = 0;
    /// Keeps `text` (archive `version`) for the next opening.
    virtual void setStoredViewState(const std::string& text, int version) = 0;
    /// Keeps `text` and shows it on the window thread soon, in place of the shown view (the state
    /// reader could not wait for the window thread).
    virtual void showViewStateLater(const std::string& text, int version) = 0;

protected:
    ~IViewStateEditor() = default;
};

}  // namespace kel::processing
