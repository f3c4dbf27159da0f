#pragma once
// The test kind's two rows: the engine's (a BuiltinKind) and the editor's (the tag below). Filing
// them is all a new kind needs besides its own files.

#include "kinds/Inverter.h"

namespace kinds_test {

/// The editor's row: the engine class it shows, then its names and look.
struct InverterLook {
    using Processor = Inverter;
    static constexpr const char* kDisplayName = "Signal Inverter";
    static constexpr const char* kDescription = "turns the signal over";
    static constexpr const char* kHelpText = "Inverter";
    static constexpr const char* kImage = "images/processor.png";
};

/// Files the engine's row with the built-in table (and so the model factory) and the editor's with
/// the view factory and the look rows; true when both were taken. Only the first call files; later
/// ones answer its result. Before any look and feel exists (it files the kinds' images once).
bool fileInverterKind();

}  // namespace kinds_test
