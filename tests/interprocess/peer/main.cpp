// corvane-test-peer: the other end of a session or a session table, for the interprocess tests.
// It prints "ready" (or what it found) on a line of its own once it is set up, then waits until its
// standard input closes and leaves in order. Some modes misbehave on purpose.
//
//   client NAME        joins the session NAME as client and serves it
//   host NAME          creates the session NAME with areas (8, 780, 8, 780) and serves it
//   bad-chunk NAME     joins NAME, then sends a chunk of 4096 bytes by hand; prints "answer <opcode>"
//   bad-header NAME    creates a region NAME whose size header claims more than the region
//   bad-sizes NAME     creates a region NAME whose areas do not fit it
//   bad-offsets NAME   creates a region NAME whose area offsets point outside it
//   table NAME [ENTRY] joins the session table NAME (adds ENTRY); prints "joined <attach count>"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "interprocess/TestSession.h"
#include "processing/interprocess/SessionManager.h"
#include "processing/interprocess/ShmCom.h"

namespace {

namespace ip = kel::processing::interprocess;
using corvane::test::TestSession;

void waitForEndOfInput()
{
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

void say(const std::string& line)
{
    std::cout << line << std::endl;
}

// A region laid out as a host would, then spoiled by `spoil` (given the mapping's first byte).
template <class Spoil>
void badRegion(const std::string& name, Spoil spoil)
{
    constexpr std::uint32_t size = 8 + 780 + 8 + 780 + ip::Session::kRegionReserve;
    ip::removeSharedMemory(name);
    auto memory = ip::createNewSharedMemory(name, size);
    auto region = ip::mapSizedRegion(memory, size);
    auto* base = static_cast<std::uint8_t*>(region.region->get_address());
    auto word = [base](std::size_t offset, std::int32_t value) { std::memcpy(base + offset, &value, 4); };
    // Mapping offsets: record A at 8, record B at 228 (the region's own offsets count the header).
    word(8, -1);  // A: opcode, argument and result sizes
    word(8 + 4, 8);
    word(8 + 8, 780);
    word(228, -1);  // B
    word(228 + 4, 8);
    word(228 + 8, 780);
    // Offsets as a host writes them: area address minus field address.
    word(8 + 44, 452 - (8 + 44));
    word(8 + 48, 460 - (8 + 48));
    word(228 + 44, 1240 - (228 + 44));
    word(228 + 48, 1248 - (228 + 48));
    spoil(word);
    word(4, 1);  // claimed
    say("ready");
    waitForEndOfInput();
    ip::removeSharedMemory(name);
}

int run(const std::string& mode, const std::string& name, const std::string& extra)
{
    if (mode == "client" || mode == "host") {
        auto session = mode == "host" ? std::make_unique<TestSession>(name, true) : std::make_unique<TestSession>(name);
        say("ready");
        waitForEndOfInput();
        return 0;
    }
    if (mode == "bad-chunk") {
        TestSession session(name);
        auto memory = ip::openSharedMemory(name);
        auto region = ip::mapRegion(memory);
        auto* recordA = reinterpret_cast<ip::Session::Record*>(static_cast<std::uint8_t*>(region->get_address()) + 8);
        ip::storeWord(&recordA->chunkLength, 4096);
        ip::storeWord(&recordA->opcode, ip::Session::kChunk);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::int32_t answer = ip::Session::kChunk;
        while (answer == ip::Session::kChunk && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            answer = ip::loadWord(&recordA->opcode);
        }
        say("answer " + std::to_string(answer));
        waitForEndOfInput();
        return 0;
    }
    if (mode == "bad-header") {
        badRegion(name, [](auto word) { word(0, 1 << 30); });
        return 0;
    }
    if (mode == "bad-sizes") {
        badRegion(name, [](auto word) { word(8 + 4, 100000); });
        return 0;
    }
    if (mode == "bad-offsets") {
        badRegion(name, [](auto word) { word(228 + 48, 1 << 24); });
        return 0;
    }
    if (mode == "table") {
        ip::SessionManager table;
        table.initManager(name);
        if (!extra.empty())
            table.addSession(extra, {"stream-" + extra, "label " + extra});
        auto memory = ip::openSharedMemory(name);
        auto region = ip::mapRegion(memory);
        const auto* layout = static_cast<const ip::SessionManager::Layout*>(region->get_address());
        say("joined " + std::to_string(ip::loadWord(const_cast<std::int32_t*>(&layout->attachCount))));
        waitForEndOfInput();
        return 0;
    }
    std::cerr << "corvane-test-peer: unknown mode " << mode << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: corvane-test-peer MODE NAME [ENTRY]\n";
        return 2;
    }
    try {
        return run(argv[1], argv[2], argc > 3 ? argv[3] : "");
    } catch (const std::exception& error) {
        say(std::string("error: ") + error.what());
        return 1;
    }
}
