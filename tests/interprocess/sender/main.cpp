// corvane-test-sender: a remote channel sender for the tests. It creates a stream, publishes it in the
// remote channel table and writes a ramp in real time until it receives SIGTERM (then it unpublishes
// and leaves in order) or is killed.
//
//   corvane-test-sender CHANNEL STREAM BLOCK CHANNELS [PARAM...]
//
// Sample i of the run (counting from 0 over all blocks) is rampValue(i) on channel 0 and its negative
// on channel 1; parameter values are written as given. Prints "ready" once the first block is out.

#include <csignal>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "interprocess/Ramp.h"
#include "processing/interprocess/RemoteChannelManager.h"
#include "processing/interprocess/Stream.h"

namespace {

namespace ip = kel::processing::interprocess;

volatile std::sig_atomic_t s_stop = 0;

void onTerm(int)
{
    s_stop = 1;
}

int run(int argc, char** argv)
{
    const std::string channel = argv[1];
    const std::string streamName = argv[2];
    const int block = std::stoi(argv[3]);
    const int channels = std::stoi(argv[4]);
    auto stream = ip::Stream::create(streamName, block, channels, argc - 5);
    for (int i = 5; i < argc; ++i)
        stream->setParameter(i - 5, std::stof(argv[i]));
    stream->setTimeStamp(ip::currentStamp());
    auto& table = ip::RemoteChannelManager::instance();
    table.publish(channel, streamName, "test sender " + channel);

    std::vector<float> left(static_cast<std::size_t>(block)), right(left.size());
    const auto period = std::chrono::microseconds(static_cast<std::int64_t>(block) * 1000000 / corvane::test::kRampRate);
    auto next = std::chrono::steady_clock::now();
    for (std::int64_t written = 0; !s_stop; ++written) {
        for (int i = 0; i < block; ++i) {
            left[static_cast<std::size_t>(i)] = corvane::test::rampValue(written * block + i);
            right[static_cast<std::size_t>(i)] = -left[static_cast<std::size_t>(i)];
        }
        stream->writeBlock(left.data(), right.data(), 1000);
        stream->setTimeStamp(ip::currentStamp());
        if (written == 0)
            std::cout << "ready" << std::endl;
        next += period;
        std::this_thread::sleep_until(next);
    }
    table.unpublish(channel);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::cerr << "usage: corvane-test-sender CHANNEL STREAM BLOCK CHANNELS [PARAM...]\n";
        return 2;
    }
    std::signal(SIGTERM, onTerm);
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::cout << "error: " << error.what() << std::endl;
        return 1;
    }
}
