#pragma once
// corvane-host's editor mode: the effects' editors in top-level X11 windows of their own, driven the
// way a Linux DAW drives them (editor idle at 60 Hz on the main thread, audio in real time on a
// second thread, window-size requests answered), optionally steered by commands on standard input.

namespace corvane::host {

/// argv[0] is the program, argv[1] "editor". Returns the program's exit status.
int runEditorMode(int argc, char** argv);

}  // namespace corvane::host
