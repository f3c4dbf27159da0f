#pragma once
// What a circuit node is for connecting: an input or output port, the circuit's entry or exit, a
// knob, or something else. Decided by the exact class, as the connection rules are.

namespace kel::gui::components {

class KelComponent;

enum class NodeKind { Input, Output, Entry, Exit, Knob, Other };

NodeKind nodeKindOf(const KelComponent& component);
/// Output ports and entries send a signal.
inline bool isSignalSource(NodeKind kind)
{
    return kind == NodeKind::Output || kind == NodeKind::Entry;
}
/// Input ports and exits take one.
inline bool isSignalTarget(NodeKind kind)
{
    return kind == NodeKind::Input || kind == NodeKind::Exit;
}

}  // namespace kel::gui::components
