/*
 * Serves and sends small two-number requests over a Session, so a round trip can be checked by
 * plain arithmetic. call() packs two integers into the request memory and reads the first answer
 * from it; at the other end processRequest unpacks them, acts on the opcode and writes two
 * integers back. Constructors start the worker last, once the counters it changes exist.
 */
#pragma once
// A session kind for the tests, used by the test process and by the peer program: adds numbers,
// fails on request, answers late, reads a transfer, and sends requests and transfers back from
// inside its handler.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "processing/interprocess/Session.h"

namespace corvane::test {

class TestSession : public kel::processing::interprocess::Session {
public:
    enum Opcode : std::int32_t { kAdd = 1, kThrow = 2, kSlow = 3, kSumTransfer = 4, kCallBack = 5, kSendBack = 6 };
    static constexpr std::int32_t kTag = 7;
    static constexpr std::int32_t kBackTag = 9;

    /// Host with the areas of the examples: (8, 780, 8, 780).
    TestSession(const std::string& name, bool host) : Session(name, 8, 780, 8, 780) { (void)host; startWorker(); }
    /// Client.
    explicit TestSession(const std::string& name) : Session(name) { startWorker(); }
    // Stopped here and not left to the base destructor, because by then the overrides and counters
    // of this class are already gone.
    ~TestSession() override { stopWorker(); }

    /// Sends two numbers; the peer answers their sum.
    std::int32_t call(Opcode opcode, std::int32_t a, std::int32_t b, std::int64_t timeoutMs)
    {
        auto memory = getRequestMemory(timeoutMs);
        std::memcpy(memory->getArguments(), &a, 4);
        std::memcpy(memory->getArguments() + 4, &b, 4);
        request(opcode, memory, timeoutMs);
        std::int32_t result = 0;
        std::memcpy(&result, memory->getResults(), 4);
        return result;
    }
    std::int32_t secondResult(std::int64_t timeoutMs)
    {
        // Sends nothing: it reads the second integer that the previous answer left in the results
        // area, so it belongs directly after call().
        auto memory = getRequestMemory(timeoutMs);
        std::int32_t value = 0;
        std::memcpy(&value, memory->getResults() + 4, 4);
        return value;
    }

    std::atomic<int> served{0};
    std::atomic<int> ticks{0};

protected:
    void onWorkerTick() noexcept override { ++ticks; }

    void processRequest(std::int32_t opcode, std::uint8_t* arguments, std::uint8_t* results) override
    {
        // Counted before the opcode is looked at, so requests that end in an exception are
        // included.
        ++served;
        std::int32_t a = 0, b = 0;
        std::memcpy(&a, arguments, 4);
        std::memcpy(&b, arguments + 4, 4);
        std::int32_t out[2] = {0, 0};
        switch (opcode) {
        case kAdd:
            out[0] = a + b;
            break;
        case kThrow:
            throw std::runtime_error("the handler failed");
        case kSlow:
            std::this_thread::sleep_for(std::chrono::milliseconds(a));
            out[0] = b;
            break;
        case kSumTransfer: {
            // Answers the size and the byte sum: bytes 1, 2, 3 give 3 and 6. With null data the
            // size is still answered and the sum stays 0.
            out[0] = static_cast<std::int32_t>(getTransferSize(kTag));
            const auto [data, guard] = getTransferData(kTag);
            for (std::int32_t i = 0; data != nullptr && i < out[0]; ++i)
                out[1] += data[i];
            break;
        }
        case kCallBack:
            out[0] = call(kAdd, a, b, 5000);  // served by the other end's worker
            break;
        case kSendBack: {
            // The length comes from a, which must not be negative because it turns unsigned here.
            // The pattern repeats every 256 bytes, so byte 299 is 43.
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(a));
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>(i);
            transferData(kBackTag, bytes.data(), bytes.size(), beginDataTransfer(5000));
            out[0] = a;
            break;
        }
        default:
            throw std::invalid_argument("unsupported opc");
        }
        // Not reached when a case throws, so no numbers are written for a failed request.
        std::memcpy(results, out, sizeof(out));
    }
};

}  // namespace corvane::test
