#pragma once
// What module loading needs of the operating system: the architecture check of a module file, the
// text of the last loader error, and the module log line written after every load.

#include <string>

namespace processing {

/// What a module file was built for, by its ELF header: this process's processor and word size,
/// i386 (run by Corvane.bridge32 from an x86-64 process), or anything else.
enum class ModuleArchitecture { kThisProcess, kI386, kOther };

/// The architecture the file's ELF header names. A file that is no ELF file, or cannot be read,
/// counts as kThisProcess (the load that follows fails instead).
ModuleArchitecture moduleArchitectureOf(const std::string& path);

/// Reads the file's ELF header and throws kel::processing::PluginArchitectureMissmatch
/// "arch missmatch" when its class (32/64 bit) or machine differs from this process's. A file that
/// is no ELF file, or cannot be read, passes (the load that follows fails instead).
void checkModuleArchitecture(const std::string& path);

/// The loader's message for the last failed dlopen/dlsym/dlclose of this thread, or "No error
/// message has been recorded" when there is none. Reading it clears it.
std::string lastErrorText();

/// Appends one line to the module's log file (stderr while no base folder is set): never to the
/// host's standard output, which may carry the host's own data.
void writeModuleLog(const std::string& line);

}  // namespace processing
