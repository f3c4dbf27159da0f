#pragma once
// Starting programs and asking the desktop to open a document or address, and where our own files
// are: the host program's folder and the folder of the module that holds this code.

#include <functional>
#include <string>
#include <vector>

namespace vardun::com {

/// Starts `program` with the arguments, each passed as one argument exactly as given (never through
/// a shell, so blanks and quotes in an argument are plain characters). Returns at once; the caller
/// must not rely on the program having started. The program inherits the environment and the
/// current folder but no open files. A program that cannot be started is only logged. Finished
/// programs are reaped in the background. Any thread.
void startProcess(const std::string& program, int argumentCount, const char* const* arguments);
void startProcess(const std::string& program, const std::vector<std::string>& arguments);
/// Like startProcess; returns the program's process id (0 when it could not be started) and calls
/// `onExit` with the id and its wait status once it has ended, on the background reaper thread.
int startProcess(const std::string& program, const std::vector<std::string>& arguments,
                 std::function<void(int pid, int status)> onExit);

/// Opens a file, folder or address with the desktop's default program (`xdg-open`, the address being
/// its one argument). The outcome is not reported. Any thread.
void shellOpen(const std::string& pathOrAddress);

/// The folder of the host program's executable; the path itself when it does not name a file.
std::string getExecutableFolder();

/// The folder of the module (the plug-in `.so`, or the program) that holds this code.
std::string getModuleFolder();

}  // namespace vardun::com
