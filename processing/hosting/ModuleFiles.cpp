/*
 * Classifies a module by its ELF header, fetches the dynamic loader's last message and appends
 * lines to the module log. checkModuleArchitecture turns the result of moduleArchitectureOf into
 * an exception, so it belongs before the load. Logging is independent of both and runs one caller
 * at a time.
 */
#include "processing/hosting/ModuleFiles.h"

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "com/Settings.h"
#include "processing/hosting/PluginArchitectureMissmatch.h"

namespace processing {

namespace {

// The ELF class byte a loadable module must carry: 2 for 64-bit, 1 for 32-bit, chosen by this
// build's pointer size.
constexpr unsigned char kElfClass = sizeof(void*) == 8 ? 2 : 1;

#if defined(__x86_64__)
constexpr std::uint16_t kElfMachine = 62;
#elif defined(__aarch64__)
constexpr std::uint16_t kElfMachine = 183;
#elif defined(__i386__)
constexpr std::uint16_t kElfMachine = 3;
#elif defined(__arm__)
constexpr std::uint16_t kElfMachine = 40;
#else
#error "the module architecture check does not know this processor"
#endif
constexpr unsigned char kElfClass32 = 1;
constexpr std::uint16_t kElfMachineI386 = 3;

}  // namespace

ModuleArchitecture moduleArchitectureOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::array<unsigned char, 64> header{};
    // All 64 bytes must arrive, so a shorter file counts as unreadable, although the last field
    // used ends at byte 19.
    if (!file || !file.read(reinterpret_cast<char*>(header.data()), header.size()))
        return ModuleArchitecture::kThisProcess;
    if (header[0] != 0x7f || header[1] != 'E' || header[2] != 'L' || header[3] != 'F')
        return ModuleArchitecture::kThisProcess;
    // e_ident[EI_CLASS], e_ident[EI_DATA]; e_machine is the 16-bit field at 18 in the file's order.
    const unsigned char elfClass = header[4];
    const bool bigEndian = header[5] == 2;
    // A little-endian x86-64 file holds 62, 0 at bytes 18 and 19, giving 0 << 8 | 62 = 62; a
    // big-endian file stores the high byte first.
    const std::uint16_t machine = bigEndian ? static_cast<std::uint16_t>(header[18] << 8 | header[19])
                                            : static_cast<std::uint16_t>(header[19] << 8 | header[18]);
    if (elfClass == kElfClass && machine == kElfMachine)
        return ModuleArchitecture::kThisProcess;
    // In a 32-bit x86 build such a file has already matched the test above, so kI386 is not
    // returned there.
    if (elfClass == kElfClass32 && machine == kElfMachineI386 && !bigEndian)
        return ModuleArchitecture::kI386;
    return ModuleArchitecture::kOther;
}

void checkModuleArchitecture(const std::string& path)
{
    if (moduleArchitectureOf(path) != ModuleArchitecture::kThisProcess)
        throw kel::processing::PluginArchitectureMissmatch("arch missmatch", "processing/pluginTypes/ModuleFiles",
                                                           std::to_string(__LINE__));
}

std::string lastErrorText()
{
    // dlerror clears its message when read, so it is called once and the pointer kept; a second
    // call would return null.
    const char* text = dlerror();
    return text != nullptr ? std::string(text) : std::string("No error message has been recorded");
}

void writeModuleLog(const std::string& line)
{
    static std::mutex mutex;
    const std::lock_guard<std::mutex> guard(mutex);
    std::string path;
    std::uintmax_t cap = com::Settings::kDefaultMaxLogFileSize;
    try {
        if (!com::Settings::instance().getBaseFolder().empty()) {
            path = com::Settings::instance().getLogFilePath();
            cap = com::Settings::instance().getMaxLogFileSize();
        }
    } catch (...) {
        path.clear();  // settings gone at unload: the line goes to stderr
    }
    if (!path.empty()) {
        // The log never fills the disk: past the settings' size it becomes "corvane.log.old"
        // (replacing the one before) and a new one starts, so at most twice the size is kept.
        std::error_code error;
        // A log that does not exist yet sets error and skips the rename. The 1 added below is the
        // newline: with a cap of 1000, a size of 990 and a line of 10, 1001 exceeds the cap and
        // the log is moved aside. A cap of 0 turns this off.
        const auto size = std::filesystem::file_size(path, error);
        if (!error && cap > 0 && size + line.size() + 1 > cap)
            std::filesystem::rename(path, path + ".old", error);
        std::ofstream log(path, std::ios::app);
        if (log) {
            log << line << '\n';
            return;
        }
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace processing
