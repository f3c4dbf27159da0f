#pragma once
// The circuit tool's --window option: opens one of the circuit's extra windows over the tool's view
// as the circuit controller does, and reports what the windows show. Each kind is one row of
// windowOpeners(); a new kind needs only a row.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/components/circuit/view/KelCircuidView.h"

namespace circuit_tool {

using Print = std::function<void(const std::string&)>;
using WindowOpener = std::function<void(const kel::gui::components::KelCircuidView::Ptr&)>;

/// `text` as one word of an output line: blanks as "_", "-" when empty.
std::string underscored(std::string text);

/// Window kinds by their --window name ("scene", "details").
const std::map<std::string, WindowOpener>& windowOpeners();

/// Prints "widget X Y W H TEXT" (screen, blanks in TEXT as "_") for every button and the shown part of
/// every visible list row
/// of the open extra windows whenever what they show changed since the last call, and a "layout"
/// line for every circuit component the view gained since the last call.
class ExtraWindowReporter {
public:
    using LayoutLine = std::function<std::string(const std::shared_ptr<vardun::tavik::components::AComponent>&)>;
    ExtraWindowReporter(kel::gui::components::KelCircuidView::Ptr view, Print print, LayoutLine layoutLine);

    void report();

private:
    kel::gui::components::KelCircuidView::Ptr m_view;
    Print m_print;
    LayoutLine m_layoutLine;
    std::vector<std::string> m_lastWidgets;
    std::vector<std::weak_ptr<vardun::tavik::components::AComponent>> m_added;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace circuit_tool
