// The chunk sweep: every number of the fuzzer's chunk (one of each built-in processor and a
// parameter connection with all six operators) is replaced in turn by -1, 0, 2 and 1000000, and each
// result goes to the plug-in object's setChunk; then a block is rendered and, when the chunk loaded,
// the state is saved again and another block rendered. A case that ends the process (a signal, a
// sanitizer's report) or runs longer than 10 s is a finding: its chunk is written to the output folder,
// from where it is kept as a state test input (fuzz/crashes/).
//
// The cases run in worker processes (this program started again with --worker), so that a crash
// ends one worker only: each worker notes the case it starts in a file of its own, and the parent
// starts it again behind the case that ended it.
//
//   chunk_sweep [--jobs N] [--out FOLDER] [--every K] [--bytes FROM-TO]
//   chunk_sweep --chunk FILE     (writes the unchanged chunk, to choose byte ranges)
//
// --every K takes only every K-th number, --bytes only the numbers that begin in that byte range of
// the chunk (quicker, partial sweeps). Answers 0 when no case was a finding, 1 otherwise.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzPlug.h"

extern char** environ;

namespace {

constexpr std::array<const char*, 4> kReplacements{"-1", "0", "2", "1000000"};
constexpr unsigned kCaseSeconds = 10;

struct Token {
    std::size_t offset;
    std::size_t length;
};

bool isNumber(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    const std::size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == digits)
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
    }
    return i == text.size();
}

/// Which numbers of the chunk are swept.
struct Selection {
    std::size_t every = 1;
    std::size_t from = 0;
    std::size_t to = std::string::npos;
};

/// Every selected word of the chunk that reads as a number (words are separated by blanks and line
/// ends).
std::vector<Token> numbersOf(const std::string& chunk, const Selection& selection)
{
    std::vector<Token> tokens;
    std::size_t count = 0;
    for (std::size_t i = 0; i < chunk.size();) {
        if (chunk[i] == ' ' || chunk[i] == '\n') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < chunk.size() && chunk[end] != ' ' && chunk[end] != '\n')
            ++end;
        if (i >= selection.from && i < selection.to && isNumber(std::string_view(chunk).substr(i, end - i)) &&
            count++ % selection.every == 0)
            tokens.push_back({i, end - i});
        i = end;
    }
    return tokens;
}

struct Case {
    Token token;
    const char* replacement;
};

std::vector<Case> casesOf(const std::string& chunk, const Selection& selection)
{
    std::vector<Case> cases;
    for (const Token& token : numbersOf(chunk, selection))
        for (const char* replacement : kReplacements)
            if (chunk.compare(token.offset, token.length, replacement) != 0)
                cases.push_back({token, replacement});
    return cases;
}

std::string applied(const std::string& chunk, const Case& c)
{
    std::string changed = chunk;
    changed.replace(c.token.offset, c.token.length, c.replacement);
    return changed;
}

// ---- worker -----------------------------------------------------------------------------------

int runWorker(std::size_t first, std::size_t stride, const Selection& selection, const std::string& progressPath)
{
    corvane::fuzz::FuzzRig rig;
    const std::string valid = rig.valid;
    const std::vector<Case> cases = casesOf(valid, selection);
    std::FILE* progress = std::fopen(progressPath.c_str(), "w");
    if (progress == nullptr)
        return 3;
    for (std::size_t i = first; i < cases.size(); i += stride) {
        std::rewind(progress);
        std::fprintf(progress, "%12zu\n", i);
        std::fflush(progress);
        alarm(kCaseSeconds);
        if (rig.load(applied(valid, cases[i])) > 0) {
            rig.block();
            rig.chunk();
        }
        rig.block();
    }
    alarm(0);
    std::fclose(progress);
    return 0;
}

// ---- parent -----------------------------------------------------------------------------------

struct Worker {
    pid_t pid = 0;
    std::size_t index = 0;
    std::string progress;
};

pid_t spawnWorker(const std::string& self, const Worker& worker, std::size_t first, std::size_t stride,
                  const Selection& selection, const std::string& log)
{
    std::vector<std::string> words{self,
                                   "--worker",
                                   std::to_string(first),
                                   std::to_string(stride),
                                   std::to_string(selection.every),
                                   std::to_string(selection.from),
                                   std::to_string(selection.to),
                                   worker.progress};
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : 0;
}

std::size_t readProgress(const std::string& path)
{
    std::ifstream file(path);
    std::size_t index = 0;
    file >> index;
    return index;
}

std::string describeStatus(int status)
{
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? "ran longer than " + std::to_string(kCaseSeconds) + " s"
                                           : std::string("signal ") + strsignal(WTERMSIG(status));
    return "exit code " + std::to_string(WEXITSTATUS(status));
}

int runSweep(std::size_t jobs, const std::filesystem::path& out, const Selection& selection)
{
    std::filesystem::create_directories(out);
    std::string valid;
    {
        corvane::fuzz::FuzzRig rig;
        valid = rig.valid;
    }
    const std::vector<Case> cases = casesOf(valid, selection);
    std::cout << valid.size() << " bytes, " << numbersOf(valid, selection).size() << " numbers, " << cases.size()
              << " cases, " << jobs << " workers; findings go to " << out << std::endl;

    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string log = (out / "workers.log").string();
    std::map<pid_t, Worker> running;
    for (std::size_t k = 0; k < jobs; ++k) {
        Worker worker{0, k, (out / ("progress-" + std::to_string(k))).string()};
        worker.pid = spawnWorker(self, worker, k, jobs, selection, log);
        if (worker.pid == 0) {
            std::cerr << "starting a worker failed" << std::endl;
            return 2;
        }
        running[worker.pid] = worker;
    }
    int findings = 0;
    while (!running.empty()) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0)
            break;
        const auto found = running.find(pid);
        if (found == running.end())
            continue;
        Worker worker = found->second;
        running.erase(found);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            continue;
        const std::size_t index = readProgress(worker.progress);
        if (index >= cases.size()) {
            std::cerr << "worker " << worker.index << " ended before its first case: " << describeStatus(status) << std::endl;
            return 2;
        }
        const Case& c = cases[index];
        const std::string name = "sweep-" + std::to_string(c.token.offset) + "-" + c.replacement + ".chunk";
        std::ofstream(out / name, std::ios::binary) << applied(valid, c);
        std::cout << "finding: number at byte " << c.token.offset << " ("
                  << valid.substr(c.token.offset, c.token.length) << ") -> " << c.replacement << ": "
                  << describeStatus(status) << " -> " << name << std::endl;
        ++findings;
        worker.pid = spawnWorker(self, worker, index + jobs, jobs, selection, log);
        if (worker.pid == 0)
            return 2;
        running[worker.pid] = worker;
    }
    std::cout << findings << " findings" << std::endl;
    return findings == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 7 && args[0] == "--worker")
        return runWorker(std::stoul(args[1]), std::stoul(args[2]),
                         Selection{std::stoul(args[3]), std::stoul(args[4]), std::stoul(args[5])}, args[6]);
    if (args.size() == 2 && args[0] == "--chunk") {
        corvane::fuzz::FuzzRig rig;
        std::ofstream(args[1], std::ios::binary) << rig.valid;
        return 0;
    }
    std::size_t jobs = 4;
    Selection selection;
    std::filesystem::path out = "chunk-sweep";
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--jobs")
            jobs = std::max<std::size_t>(1, std::stoul(args[i + 1]));
        else if (args[i] == "--out")
            out = args[i + 1];
        else if (args[i] == "--every")
            selection.every = std::max<std::size_t>(1, std::stoul(args[i + 1]));
        else if (args[i] == "--bytes" && args[i + 1].find('-') != std::string::npos) {
            selection.from = std::stoul(args[i + 1].substr(0, args[i + 1].find('-')));
            selection.to = std::stoul(args[i + 1].substr(args[i + 1].find('-') + 1));
        }
        else {
            std::cerr << "usage: chunk_sweep [--jobs N] [--out FOLDER] [--every K] [--bytes FROM-TO]" << std::endl;
            return 2;
        }
    }
    return runSweep(jobs, out, selection);
}
