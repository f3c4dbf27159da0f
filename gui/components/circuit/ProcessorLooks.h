#pragma once
// The editor's side of the processor kinds: per kind (a KelConcreteProcessor<Tag> class) its look
// row, filed by registerProcessorView<Tag>() (gui/ViewFactory.h) from the kind's tag. The look and
// feel installs every row's delegate and image, the browsers take the display names and
// descriptions, the controller the default knobs and ports (through the engine's row of a built-in,
// `builtin`), the tooltips the help texts.
//
// Threads: rows are filed during start-up (the module's static initialisation, a test before it
// makes a view); afterwards the window thread reads them without a lock.

#include <deque>
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

namespace processing {
struct BuiltinKind;
}

namespace vardun::tavik::components::ui {
class ALookAndFeel;
}

namespace kel::gui::components {

struct ProcessorLook {
    /// The kind word ("PeakTracker", "Plugin"): the key of the names table; the drawn look's image
    /// is filed under kind + ".image".
    std::string kind;
    /// The view factory's keys ("internal.PeakTracker"); a node's SVG look is the style folder's
    /// "kel.gui." + key + ".svg".
    std::vector<std::string> viewKeys;
    std::string displayName;
    std::string description;
    /// The circuit's help text of the node class; empty when it has none.
    std::string helpText;
    /// The module image the drawn look shows ("images/peak_tracker.png"); empty: a disc.
    std::string image;
    /// The node class, KelConcreteProcessor<Tag>.
    std::type_index component;
    /// The engine's row of a built-in kind; null for hosted plug-ins and remote channels.
    const ::processing::BuiltinKind* builtin = nullptr;
    /// Files the node class's delegate with a look and feel.
    std::function<void(vardun::tavik::components::ui::ALookAndFeel&)> installDelegate;

    std::string imageKey() const { return kind + ".image"; }
};

/// Every row, in the order filed (the view archive's order). References stay valid when rows are
/// added.
const std::deque<ProcessorLook>& processorLooks();
/// Appends a row; false (nothing changed) when a row of the same kind word or class is there.
bool addProcessorLook(ProcessorLook look);
/// The row of a kind word (exact, case-sensitive) or of a node class; null when there is none.
const ProcessorLook* findProcessorLook(const std::string& kind);
const ProcessorLook* findProcessorLook(std::type_index component);

}  // namespace kel::gui::components
