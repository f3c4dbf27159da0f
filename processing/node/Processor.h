#pragma once
// The processing interface of a graph vertex. The graph calls processNext of every node in its
// processing order once per host block, on the audio thread under the graph lock.

namespace processing {

class Frames;

class Processor {
public:
    virtual ~Processor() = default;

    /// Handles a block of n samples. Audio thread.
    virtual void process(Frames& block, int n) = 0;
    /// Stores the node's delay: its output's latency in samples relative to the graph input.
    virtual void setDelay(int delay) = 0;
    /// Gathers this node's input for n samples and handles it. Audio thread.
    virtual void processNext(int n) = 0;
    virtual bool isStart() const = 0;
    virtual bool isEnd() const = 0;
    /// The latency in samples that this vertex itself adds.
    virtual int processDelay() const = 0;
};

}  // namespace processing
