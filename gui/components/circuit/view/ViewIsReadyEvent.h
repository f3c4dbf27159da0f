#pragma once
// Sent by the editor after every opening that showed a view; the sender is the editor.

namespace kel::gui::components {

struct ViewIsReadyEvent {};

}  // namespace kel::gui::components
