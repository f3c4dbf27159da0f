#pragma once
// Shows the parts of a circuit that have no component in its view. A state written without its view
// part (by a tool, a script, an older version, or one whose view could not be read) brings back a
// graph that plays, but a view that holds only the circuit's inputs and outputs. The builder gives
// every processor of the graph that no component shows a node (with its ports, flag and default
// knobs, as the scene browser makes them), every parameter connection its two knobs and its link,
// and every audio connection between shown ports a connection component, each paired with a model
// object made for what the graph holds. Nothing of the graph changes, and what the view already
// shows (a view part, where the state had one) stays as it is.
//
// New nodes fill the visible area in the order of the graph's owned objects (PlacementFinder);
// once it is full they continue in rows below it.
//
// Window thread only; the view must be registered with its plug-in instance.

#include <memory>

#include "vardun/tavik/geometry/Rectangle.h"

namespace kel::gui {

namespace components {
class KelCircuidView;
}

class CircuitViewBuilder {
public:
    /// What one run added.
    struct Result {
        int nodes = 0;
        int connections = 0;
        int knobs = 0;
    };

    /// Adds the missing components; `visible` is the part of the content panel the user will see
    /// (the viewport may not be laid out yet). Elements that cannot be shown (no view type for a
    /// processor, a failing creation) are left out, each alone, with a line on standard error.
    /// ControllerMapEx for a view without model controller or view-model map.
    static Result showMissing(const std::shared_ptr<components::KelCircuidView>& view,
                              const vardun::tavik::Rectangle& visible);
};

}  // namespace kel::gui
