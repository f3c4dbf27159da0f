#include "processing/graph/GraphPlan.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>

#include "processing/graph/Graph.h"
#include "processing/node/GenericDCStream.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/node/ProcessAdapterNode.h"

namespace processing {

namespace {

void zero(float* channel, int count) noexcept
{
    if (count > 0)
        std::memset(channel, 0, sizeof(float) * static_cast<std::size_t>(count));
}

/// destination[i] = (((destination[i] + a[i]) + b[i]) + c[i]) + d[i]: the rounding of four
/// addSamples calls in that order, in one pass; in fixed runs so that -O2 vectorises it.
void addFour(float* __restrict destination, const float* __restrict a, const float* __restrict b,
             const float* __restrict c, const float* __restrict d, int count) noexcept
{
    constexpr int kRun = 8;
    int i = 0;
    for (; i + kRun <= count; i += kRun)
        for (int j = 0; j < kRun; ++j)
            destination[i + j] = (((destination[i + j] + a[i + j]) + b[i + j]) + c[i + j]) + d[i + j];
    for (; i < count; ++i)
        destination[i] = (((destination[i] + a[i]) + b[i]) + c[i]) + d[i];
}

/// left/right [0, n) = the sum of the sources' first n samples; a source shorter than n adds
/// silence past its end. The sources are popped in order.
void sumInto(float* left, float* right, ProcessorNode* const* sources, std::uint32_t count, int n)
{
    Frames& first = sources[0]->popFrames();
    const int head = std::clamp(first.getLength(), 0, n);
    if (head > 0) {
        std::memcpy(left, first.channel(0), sizeof(float) * static_cast<std::size_t>(head));
        std::memcpy(right, first.channel(1), sizeof(float) * static_cast<std::size_t>(head));
    }
    zero(left + head, n - head);
    zero(right + head, n - head);
    std::uint32_t s = 1;
    // Four full blocks at a time in one pass over the destination, added in the same order.
    for (; s + 4 <= count; s += 4) {
        Frames* blocks[4];
        bool full = true;
        for (int k = 0; k < 4; ++k) {
            blocks[k] = &sources[s + static_cast<std::uint32_t>(k)]->popFrames();
            full = full && blocks[k]->getLength() >= n;
        }
        for (int c = 0; c < 2; ++c) {
            float* destination = c == 0 ? left : right;
            if (full) {
                addFour(destination, blocks[0]->channel(c), blocks[1]->channel(c), blocks[2]->channel(c),
                        blocks[3]->channel(c), n);
                continue;
            }
            for (Frames* block : blocks)
                addSamples(destination, block->channel(c), std::clamp(block->getLength(), 0, n));
        }
    }
    for (; s < count; ++s) {
        Frames& block = sources[s]->popFrames();
        const int m = std::clamp(block.getLength(), 0, n);
        addSamples(left, block.channel(0), m);
        addSamples(right, block.channel(1), m);
    }
}

/// The one input node an adapter's cycle takes a block from (active and not left out as silent)
/// and its one active output node, when it has exactly one of each: the ports a resolved cycle runs
/// between. An output switch's block reaches its one active output without a push onto its adapter
/// node only while that node has the one consumer.
std::optional<LivePorts> livePortsOf(const ProcessAdapter& adapter)
{
    constexpr int kMostPorts = std::numeric_limits<std::uint16_t>::max();
    const auto& inputs = adapter.getInputNodes();
    const auto& outputs = adapter.getOutputNodes();
    if (inputs.size() > kMostPorts || outputs.size() > kMostPorts || adapter.getAdapterNodeConsumerCount() != 1)
        return std::nullopt;
    const auto only = [](const auto& nodes, auto live) -> std::optional<std::uint16_t> {
        std::optional<std::uint16_t> found;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (!live(*nodes[i]))
                continue;
            if (found)
                return std::nullopt;
            found = static_cast<std::uint16_t>(i);
        }
        return found;
    };
    const auto input = only(inputs, [](const ProcessorNode& node) { return node.isActive() && !node.isSilent(); });
    const auto output = only(outputs, [](const ProcessorNode& node) { return node.isActive(); });
    if (!input || !output)
        return std::nullopt;
    return LivePorts{*input, *output};
}

}  // namespace

std::unique_ptr<GraphPlan> GraphPlan::compile(Graph& graph)
{
    static std::atomic<std::uint64_t> compiled{0};
    auto plan = std::unique_ptr<GraphPlan>(new GraphPlan());
    plan->m_serial = compiled.fetch_add(1, std::memory_order_relaxed) + 1;
    const auto& order = graph.getProcessingOrder();
    plan->m_steps.reserve(order.size());
    for (int i = 0; i < graph.getNumOutputs(); ++i)
        plan->m_outputBlocks.push_back(std::make_unique<Frames>(nullptr, nullptr, 0));
    std::unordered_map<const ProcessAdapter*, std::size_t> stepIndex;  // each adapter's step
    const auto stepOf = [&stepIndex](const ProcessAdapter* adapter) {
        const auto found = stepIndex.find(adapter);
        return found != stepIndex.end() ? static_cast<std::ptrdiff_t>(found->second) : std::ptrdiff_t{-1};
    };
    for (ProcessorNode* node : order) {
        if (dynamic_cast<ProcessAdapter::PortNode*>(node) != nullptr)
            continue;  // run by its adapter's step
        Step step;
        step.node = node;
        step.firstFeed = static_cast<std::uint32_t>(plan->m_feeds.size());
        if (graph.isOutputNode(node)) {
            step.kind = StepKind::Output;
            step.run = Run::Output;
            for (int i = 0; i < graph.getNumOutputs(); ++i)
                if (graph.getOutputNode(static_cast<unsigned>(i)).get() == node)
                    step.outputPair = i;
            plan->addFeed(*node, node->getDelay(), true, true, false);  // an output is never forwarded to
            step.numFeeds = 1;
            if (step.outputPair >= 0) {
                plan->makeDirect(plan->m_feeds.back(), plan->m_outputBlocks[static_cast<std::size_t>(step.outputPair)].get(),
                                 stepOf);
                if (plan->m_feeds.back().kind == FeedKind::Direct) {
                    step.run = Run::Written;
                    plan->m_directPairs.push_back(step.outputPair);
                }
            }
        } else if (auto* adapterNode = dynamic_cast<ProcessAdapterNode*>(node)) {
            ProcessAdapter* adapter = adapterNode->getAdapter();
            if (adapter == nullptr)
                continue;  // nothing to run
            step.kind = StepKind::Adapter;
            step.run = Run::Adapter;
            step.adapter = adapter;
            const auto& inputs = adapter->getInputNodes();
            // One input is aligned to its own delay; several to the processor's input alignment,
            // which is the input nodes' own delay when it is 0.
            const int alignTo = adapterNode->getAlignTo();
            const bool outOfPlace = inputs.size() == 1 && adapter->processesOutOfPlace();
            const bool skipsSilence = adapter->skipsSilentInputs();
            for (const auto& input : inputs) {
                const bool runs = inputs.size() == 1 || alignTo == 0
                                      ? plan->addFeed(*input, input->getDelay(), false, outOfPlace, skipsSilence)
                                      : plan->addFeed(*input, alignTo, true, false, skipsSilence);
                step.numFeeds += runs ? 1 : 0;
                if (runs)
                    plan->makeDirect(plan->m_feeds.back(), &input->getOwnFrames(), stepOf);
            }
            stepIndex.emplace(adapter, plan->m_steps.size());
        }
        plan->m_steps.push_back(step);
    }
    for (int i = 0; i < graph.getNumOutputs(); ++i)
        if (!graph.getOutputNode(static_cast<unsigned>(i))->isActive())
            plan->m_silentPairs.push_back(i);
    plan->shareReadOnlyFanOuts(graph);
    plan->notePassThrough(graph);
    plan->placeHandOuts();
    plan->resolveBlocks();
    plan->placeDrops();
    plan->dropIdleSteps();
    plan->placeAhead();
    plan->m_boundOutputs.assign(2 * plan->m_directPairs.size(), nullptr);
    plan->m_firstBound = plan->m_directPairs.empty() ? 0 : 2 * plan->m_directPairs.front();
    plan->m_input = graph.getNumInputs() > 0 ? graph.getInputNode(0).get() : nullptr;
    if (plan->m_input != nullptr && plan->m_input->handsOn())
        plan->m_inputHandOut = plan->m_input->handedBlock();
    plan->m_onlyResolved = plan->m_inputHandOut != nullptr && plan->m_silentPairs.empty() && plan->m_lateDrops.empty() &&
                           std::all_of(plan->m_steps.begin(), plan->m_steps.end(), [](const Step& step) {
                               return (step.run == Run::Resolved || step.run == Run::ResolvedLast) && !step.pushes &&
                                      step.handOut != nullptr && step.numDrops == 0;
                           });
    if (plan->m_onlyResolved && plan->m_steps.size() == 1) {
        const Step& step = plan->m_steps.front();
        if (step.run == Run::ResolvedLast && step.input == plan->m_inputHandOut && step.handOut == &plan->m_unread)
            plan->m_soleStep = &step;
    }
    return plan;
}

void GraphPlan::placeHandOuts()
{
    // Forwards are filed as their destinations' feeds are, in step order; sharing fan-outs after.
    m_handOuts.assign(m_sharers.size(), nullptr);
    for (std::size_t i = 0; i < m_sharers.size(); ++i)
        m_sharers[i]->handOutThrough(&m_handOuts[i]);
}

void GraphPlan::placeDrops()
{
    // A handed-out block is read only by the consumers of its node: the last step holding one of
    // them (an adapter's input node, a graph output, a node run by itself) is its last reader.
    std::unordered_map<const ProcessorNode*, std::size_t> lastReader;
    const auto readBy = [&lastReader](const ProcessorNode& destination, std::size_t step) {
        for (const ProcessorNode* source : destination.getActiveInputs())
            lastReader[source] = step;  // steps are visited in order: the last one stays
    };
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        const Step& step = m_steps[i];
        if (step.run == Run::Adapter || step.run == Run::Resolved) {
            for (const auto& input : step.adapter->getInputNodes())
                readBy(*input, i);
        } else {
            readBy(*step.node, i);
        }
    }
    std::vector<std::vector<Frames**>> dropsAfter(m_steps.size());
    for (ProcessorNode* sharer : m_sharers) {
        const auto found = lastReader.find(sharer);
        if (found != lastReader.end())
            dropsAfter[found->second].push_back(sharer->handedBlock());
        else
            m_lateDrops.push_back(sharer->handedBlock());
    }
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        m_steps[i].firstDrop = static_cast<std::uint32_t>(m_drops.size());
        m_steps[i].numDrops = static_cast<std::uint32_t>(dropsAfter[i].size());
        m_drops.insert(m_drops.end(), dropsAfter[i].begin(), dropsAfter[i].end());
    }
}

void GraphPlan::dropIdleSteps()
{
    m_kinds.reserve(m_steps.size());
    for (const Step& step : m_steps)
        m_kinds.push_back(step.kind);
    std::vector<Step> running;
    running.reserve(m_steps.size());
    for (const Step& step : m_steps) {
        if (step.run != Run::Written) {
            running.push_back(step);
            continue;
        }
        if (step.numDrops == 0)
            continue;
        // Drops are filed in step order, so the range of the step before ends where this one's begins;
        // nothing runs between the two steps.
        if (!running.empty() && running.back().firstDrop + running.back().numDrops == step.firstDrop)
            running.back().numDrops += step.numDrops;
        else
            running.push_back(step);
    }
    for (Step& step : running) {
        if (step.run == Run::Resolved && step.numDrops == 1 && m_drops[step.firstDrop] == step.input) {
            step.run = Run::ResolvedLast;
            step.numDrops = 0;
        }
    }
    m_steps = std::move(running);
}

void GraphPlan::placeAhead()
{
    static_assert(kAheadLines == ProcessAdapter::kBlockLines);
    m_ahead.clear();
    m_ahead.reserve(m_steps.size() + kAhead);
    for (const Step& step : m_steps) {
        Ahead ahead{};
        int named = 0;
        if (step.run == Run::Node || step.run == Run::Output) {
            ahead.lines[0] = step.node;
            named = 1;
        } else {
            named = std::clamp(step.adapter->blockLines(ahead.lines), 0, kAheadLines);
            if (named == 0) {
                ahead.lines[0] = step.adapter;
                named = 1;
            }
        }
        for (int k = named; k < kAheadLines; ++k)
            ahead.lines[k] = ahead.lines[0];
        m_ahead.push_back(ahead);
    }
    // The tail's entries name lines the last steps read anyway.
    Ahead tail{};
    for (const void*& line : tail.lines)
        line = this;
    m_ahead.insert(m_ahead.end(), kAhead, tail);
}

void GraphPlan::resolveBlocks()
{
    for (Step& step : m_steps) {
        if (step.run != Run::Adapter)
            continue;
        ProcessAdapter* adapter = step.adapter;
        if (step.numFeeds != 0 || !adapter->processesResolved())
            continue;
        const std::optional<LivePorts> ports = livePortsOf(*adapter);
        if (!ports)
            continue;
        ProcessAdapter::InputNode& input = *adapter->getInputNode(ports->input);
        ProcessorNode* source = input.getReadsFrom();
        if (source == nullptr || !source->handsOn())
            continue;  // its block comes through the frame stack
        // A processor working in place only on a block that is its alone (forwarded to it).
        if (!adapter->processesOutOfPlace() && source->getForward() != &input)
            continue;
        ProcessAdapter::OutputNode& output = *adapter->getOutputNode(ports->output);
        step.run = Run::Resolved;
        step.ports = *ports;
        step.call = adapter->resolvedCall();
        step.input = source->handedBlock();
        // As the processor's own cycle decides it: a Direct term writes or adds into its
        // destination and hands nothing on; a block other consumers read is left as it is.
        if (Frames* direct = input.getResultTarget()) {
            step.result = direct;
            step.adds = input.addsToResultTarget();
            step.handOut = &m_unread;
            continue;
        }
        step.result = input.readsShared() ? &input.getOwnFrames() : nullptr;
        step.pushes = !output.handsOn();
        if (step.pushes)
            step.pushTo = &output;
        else
            step.handOut = output.handedBlock();
    }
}

void GraphPlan::notePassThrough(const Graph& graph)
{
    m_passPairs.assign(static_cast<std::size_t>(std::max(graph.getNumOutputs(), 0)), false);
    const ProcessorNode* input = graph.getNumInputs() > 0 ? graph.getInputNode(0).get() : nullptr;
    m_passesInputThrough = input != nullptr && !m_steps.empty();
    for (const Step& step : m_steps) {
        const bool passes = step.kind == StepKind::Output && step.outputPair >= 0 && step.numFeeds == 1 && [&] {
            const Feed& feed = m_feeds[step.firstFeed];
            return feed.kind == FeedKind::Pass && feed.numSources == 1 && m_sources[feed.firstSource] == input;
        }();
        if (!passes) {
            m_passesInputThrough = false;
            return;
        }
        m_passPairs[static_cast<std::size_t>(step.outputPair)] = true;
    }
}

void GraphPlan::shareReadOnlyFanOuts(const Graph& graph)
{
    // A source shares only when the plan saw every one of its consumers, and each only reads.
    std::unordered_map<ProcessorNode*, int> readers;
    for (const auto& [source, destination] : m_readers)
        ++readers[source];
    m_readOnlyInputs.assign(static_cast<std::size_t>(graph.getNumInputs()), false);
    std::vector<ProcessorNode*> readOnlyInputs;
    for (const auto& [source, count] : readers) {
        if (count != source->getConsumerCount())
            continue;
        if (count > 1 && !source->isEnd()) {
            source->shareBlock(true);
            m_sharers.push_back(source);
        }
        // A graph input read only by its consumers may carry the host's buffers, even to one consumer.
        for (int i = 0; i < graph.getNumInputs(); ++i) {
            if (graph.getInputNode(static_cast<unsigned>(i)).get() == source) {
                m_readOnlyInputs[static_cast<std::size_t>(i)] = true;
                readOnlyInputs.push_back(source);
            }
        }
    }
    const auto readOnlyInput = [&readOnlyInputs](const ProcessorNode* source) {
        return std::find(readOnlyInputs.begin(), readOnlyInputs.end(), source) != readOnlyInputs.end();
    };
    for (const auto& [source, destination] : m_readers) {
        if (destination != nullptr && (source->sharesBlock() || readOnlyInput(source)))
            destination->setReadsShared(true);
        if (destination != nullptr && source->sharesBlock())
            destination->readFrom(source);
    }
    m_readers.clear();
    m_readers.shrink_to_fit();
    // A Pass into a node that reads straight from its sharing source has nothing left to run.
    std::vector<Feed> feeds;
    feeds.reserve(m_feeds.size());
    for (Step& step : m_steps) {
        const auto first = static_cast<std::uint32_t>(feeds.size());
        for (std::uint32_t f = step.firstFeed; f < step.firstFeed + step.numFeeds; ++f) {
            const Feed& feed = m_feeds[f];
            if (feed.kind == FeedKind::Pass && feed.destination->getReadsFrom() != nullptr)
                m_forwards.push_back(feed);
            else
                feeds.push_back(feed);
        }
        step.firstFeed = first;
        step.numFeeds = static_cast<std::uint32_t>(feeds.size()) - first;
    }
    m_feeds = std::move(feeds);
}

bool GraphPlan::addFeed(ProcessorNode& destination, int alignTo, bool ringAligns, bool readOnlyPass, bool skipsSilence)
{
    Feed feed{&destination, static_cast<std::uint32_t>(m_sources.size()), 0, alignTo, FeedKind::Silence};
    bool aligned = true;
    for (ProcessorNode* source : destination.getActiveInputs()) {
        m_sources.push_back(source);
        aligned = aligned && source->getDelay() == alignTo;
    }
    feed.numSources = static_cast<std::uint32_t>(m_sources.size()) - feed.firstSource;
    if (feed.numSources == 0 && skipsSilence) {
        // Its processor leaves the input out: no silence to write, push or pop.
        destination.setSilent(true);
        m_forwards.push_back(feed);
        return false;
    }
    if (feed.numSources == 0)
        feed.kind = FeedKind::Silence;
    else if (feed.numSources == 1 && (aligned || !ringAligns))
        feed.kind = FeedKind::Pass;  // a single input is handed on, shifted only where it must be
    else
        feed.kind = aligned ? FeedKind::Sum : FeedKind::Ring;
    // Sums and rings add the sources into the destination's own storage; a Pass is read-only only
    // where the caller says so (a graph output, a processor working out of place).
    // Only a processor's input node fed by a Pass is marked to read shared (outputs read anyway).
    if (feed.kind == FeedKind::Sum || feed.kind == FeedKind::Ring || (feed.kind == FeedKind::Pass && readOnlyPass)) {
        ProcessorNode* marked = feed.kind == FeedKind::Pass && !ringAligns ? &destination : nullptr;
        for (std::uint32_t s = 0; s < feed.numSources; ++s)
            m_readers.emplace_back(m_sources[feed.firstSource + s], marked);
    }
    ProcessorNode* source = feed.numSources == 1 ? m_sources[feed.firstSource] : nullptr;
    if (feed.kind == FeedKind::Pass && source->getConsumerCount() == 1 && !destination.isEnd()) {
        feed.kind = FeedKind::Forward;
        source->forwardTo(&destination);
        destination.readFrom(source);
        m_sharers.push_back(source);
        m_forwards.push_back(feed);
        return false;
    }
    m_feeds.push_back(feed);
    return true;
}

template <class StepOf>
void GraphPlan::makeDirect(Feed& feed, Frames* target, const StepOf& stepOf)
{
    // A Pass into a processor's input hands the block on as it is: nothing to gain there. Into a
    // graph output it saves the copy into the host's pair.
    const bool toHost = target != &feed.destination->getOwnFrames();
    if (feed.kind != FeedKind::Sum && !(feed.kind == FeedKind::Pass && toHost))
        return;
    std::vector<ProcessAdapter::InputNode*> writers;
    std::ptrdiff_t lastStep = -1;
    for (std::uint32_t s = 0; s < feed.numSources; ++s) {
        ProcessorNode* source = m_sources[feed.firstSource + s];
        auto* output = dynamic_cast<ProcessAdapter::OutputNode*>(source);
        ProcessAdapter* adapter = output != nullptr ? output->getOwner() : nullptr;
        if (adapter == nullptr || !adapter->processesOutOfPlace() || adapter->getNumInputNodes() != 1 ||
            adapter->getNumOutputNodes() != 1 || source->getConsumerCount() != 1 || source->sharesBlock() ||
            source->getForward() != nullptr)
            return;
        ProcessAdapter::InputNode* input = adapter->getInputNode(0).get();
        const std::ptrdiff_t step = stepOf(adapter);
        // The terms must be computed in their order, each before its destination reads the sum.
        if (step <= lastStep || input->getResultTarget() != nullptr)
            return;
        lastStep = step;
        writers.push_back(input);
    }
    for (std::size_t k = 0; k < writers.size(); ++k)
        writers[k]->setResultTarget(target, k > 0);
    feed.kind = FeedKind::Direct;
}

bool GraphPlan::runsResolved(const ProcessAdapter* adapter) const noexcept
{
    return std::any_of(m_steps.begin(), m_steps.end(), [adapter](const Step& step) {
        return (step.run == Run::Resolved || step.run == Run::ResolvedLast) && step.adapter == adapter;
    });
}

GraphPlan::FeedKind GraphPlan::getFeedKind(const ProcessorNode* destination) const noexcept
{
    for (const auto* feeds : {&m_feeds, &m_forwards})
        for (const Feed& feed : *feeds)
            if (feed.destination == destination)
                return feed.kind;
    return FeedKind::Silence;
}

// ---------------------------------------------------------------------------------------------
// Block processing (audio thread, graph lock held)
// ---------------------------------------------------------------------------------------------

[[gnu::always_inline]] inline void GraphPlan::runSteps(float** outputs, std::int32_t n) const
{
    if (!m_directPairs.empty() && !boundTo(outputs, n))
        bindOutputs(outputs, n);
    const Feed* feeds = m_feeds.data();
    Frames** const* drops = m_drops.data();
    const Ahead* ahead = m_ahead.data() + kAhead;
    for (const Step& step : m_steps) {
        for (const void* line : ahead->lines)
            __builtin_prefetch(line);
        ++ahead;
        switch (step.run) {
        case Run::Resolved:
        case Run::ResolvedLast: {
            Frames* const handed = *step.input;
            // Nothing handed out (a source that failed to give a block): the pop reports it.
            Frames& block = handed != nullptr ? *handed : popMissing(step);
            Frames& result = step.call(*step.adapter, block, step.result, step.adds, step.ports, n);
            if (step.pushes)
                step.pushTo->pushAndCopy(result, n);
            else if (step.handOut != nullptr)
                *step.handOut = &result;
            if (step.run == Run::ResolvedLast)
                *step.input = nullptr;
            break;
        }
        case Run::Adapter:
            for (std::uint32_t f = 0; f < step.numFeeds; ++f)
                feedInput(feeds[step.firstFeed + f], n);
            step.adapter->process(n);
            break;
        case Run::Output:
            writeOutput(feeds[step.firstFeed], outputs[2 * step.outputPair], outputs[2 * step.outputPair + 1], n);
            break;
        case Run::Node:
            step.node->processNext(n);
            break;
        case Run::Written:
            break;
        }
        for (std::uint32_t d = 0; d < step.numDrops; ++d)
            *drops[step.firstDrop + d] = nullptr;
    }
    for (const std::int32_t pair : m_silentPairs) {
        zero(outputs[2 * pair], n);
        zero(outputs[2 * pair + 1], n);
    }
    for (Frames** place : m_lateDrops)
        *place = nullptr;
}

Frames& GraphPlan::popMissing(const Step& step)
{
    return step.adapter->getInputNode(step.ports.input)->popFrames();
}

Frames& GraphPlan::callWithMissing(const Step& step, std::int32_t n)
{
    return step.call(*step.adapter, popMissing(step), step.result, step.adds, step.ports, n);
}

void GraphPlan::run(float** outputs, std::int32_t n) const
{
    runSteps(outputs, n);
}

void GraphPlan::runFrom(Frames& input, float** outputs, std::int32_t n) const
{
    if (m_inputHandOut != nullptr)
        *m_inputHandOut = &input;  // what the node's pushAndCopy does when it hands its block out
    else if (m_input != nullptr)
        m_input->pushAndCopy(input, n);
    runSteps(outputs, n);
}

bool GraphPlan::boundToRest(float* const* outputs) const noexcept
{
    for (std::size_t k = 1; k < m_directPairs.size(); ++k) {
        const auto channel = static_cast<std::size_t>(2 * m_directPairs[k]);
        if (outputs[channel] != m_boundOutputs[2 * k] || outputs[channel + 1] != m_boundOutputs[2 * k + 1])
            return false;
    }
    return true;
}

void GraphPlan::bindOutputs(float* const* outputs, std::int32_t n) const noexcept
{
    for (std::size_t k = 0; k < m_directPairs.size(); ++k) {
        const auto pair = static_cast<std::size_t>(m_directPairs[k]);
        m_outputBlocks[pair]->rebind(outputs[2 * pair], outputs[2 * pair + 1], n);
        m_boundOutputs[2 * k] = outputs[2 * pair];
        m_boundOutputs[2 * k + 1] = outputs[2 * pair + 1];
    }
    m_boundLength = n;
}

void GraphPlan::feedInput(const Feed& feed, std::int32_t n) const
{
    ProcessorNode& destination = *feed.destination;
    switch (feed.kind) {
    case FeedKind::Silence: {
        Frames& own = destination.getOwnFrames();
        own.clear(n);
        destination.pushAndCopy(own, n);
        break;
    }
    case FeedKind::Pass:
        destination.pushAndCopy(m_sources[feed.firstSource]->popFrames(), n);
        break;
    case FeedKind::Forward:
        break;  // never in a step's feeds
    case FeedKind::Sum: {
        Frames& own = destination.getOwnFrames();
        const int m = std::min(n, own.getLength());
        if (m > 0)
            sumInto(own.channel(0), own.channel(1), m_sources.data() + feed.firstSource, feed.numSources, m);
        else
            for (std::uint32_t s = 0; s < feed.numSources; ++s)
                m_sources[feed.firstSource + s]->popFrames();
        destination.pushAndCopy(own, n);
        break;
    }
    case FeedKind::Ring:
        destination.addActiveInputsToStream(n, feed.alignTo);
        destination.pushAndCopy(destination.readStreamIntoOwnFrames(n), n);
        break;
    case FeedKind::Direct:
        // The sources wrote the sum into the node's own block themselves, pushing nothing.
        destination.pushAndCopy(destination.getOwnFrames(), n);
        break;
    }
}

void GraphPlan::writeOutput(const Feed& feed, float* left, float* right, std::int32_t n) const
{
    switch (feed.kind) {
    case FeedKind::Silence:
        zero(left, n);
        zero(right, n);
        break;
    case FeedKind::Pass:
    case FeedKind::Forward:
    case FeedKind::Sum:
        if (n > 0)
            sumInto(left, right, m_sources.data() + feed.firstSource, feed.numSources, n);
        break;
    case FeedKind::Ring:
        feed.destination->addActiveInputsToStream(n, feed.alignTo);
        feed.destination->getDCStream().read(n, left, right);
        break;
    case FeedKind::Direct:
        break;  // the sources wrote the sum into the host's output pair themselves
    }
}

}  // namespace processing
