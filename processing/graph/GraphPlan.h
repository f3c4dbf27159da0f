#pragma once
// The processing order of a graph compiled into a flat list of steps, so that a block follows the
// plan without asking any node what kind it is. Compiled by every reorder (inside a change
// transaction, after order, activity and delays are known) and replaced as a whole by the next one;
// the graph lock keeps the audio thread off it while it is replaced, so a plan is never freed there.
//
// One step per processor: the adapter's input nodes are fed from their sources, then the adapter
// runs. Port nodes (an adapter's input and output nodes) have no step. Each input node, and each
// graph output, is fed in the cheapest way its sources allow:
//   - no source: silence in the node's own block, or nothing at all for a processor that takes
//     such an input as absent (the switches and steps);
//   - one source whose block needs no shift: that block itself, passed on; when the destination is
//     the source's only consumer, the source hands it to the destination without any push or pop
//     (Forward: the destination reads it from the source) and the step has nothing to do for that
//     input;
//   - several sources at the same delay: their sum straight into the destination;
//   - sources at different delays: the node's delay ring, as the graph has always aligned them.
// A fan-out whose consumers all only read its block (sums, delay rings, graph outputs, processors
// that can work out of place) hands the block itself to each of them instead of copies, without
// pushing it: a processor reading out of place then takes it straight from the source, and its
// input has nothing to run.
// Where every source of a sum or of a graph output is a processor working out of place whose only
// consumer it is, and they run in the order of the sum's terms, each writes (the first) or adds (the
// others) its result straight into the destination's block or the host's output pair (Direct): the
// same additions in the same order, without the intermediate blocks, and nothing is pushed or popped
// between them.
// A processor that can run on resolved blocks (processesResolved: Volume, Pan, the peak tracker, the
// envelope trigger, and the switches and steps where one input and one output are live) whose live
// input its source hands out (a Forward, or for one working out of place a sharing fan-out) gets its
// blocks resolved when the plan is compiled: where its source leaves the block, where its result goes
// (in place, its input node's own block, or a Direct destination) and where it hands the result on
// (its live output node's hand-out place, or a push where its consumers need copies). Its step then
// runs it on those blocks with one load and one store, touching neither node's frame stack nor its
// marks, nor the nodes of its silent or unwired channels.
// A graph output writes its sum straight into the host's output pair. Any other kind of node runs
// its own processNext. Activity, delays and the frame-stack contract between the other adapters are
// those of the order the plan was compiled from: they pop their input nodes and push their output
// nodes.

#include <cassert>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "processing/node/Frames.h"
#include "processing/node/ResolvedCall.h"

namespace processing {

class Graph;
class ProcessAdapter;
class ProcessorNode;

class GraphPlan {
public:
    /// The plan of the graph's current processing order. Editing side (allocates).
    static std::unique_ptr<GraphPlan> compile(Graph& graph);

    /// One block of n samples; output pair i goes to outputs[2i], outputs[2i+1]. Audio thread,
    /// graph lock held; never allocates.
    void run(float** outputs, std::int32_t n) const;
    /// `input` into graph input 0, as its node's pushAndCopy takes it, then run: one block of a
    /// graph with one input.
    void runFrom(Frames& input, float** outputs, std::int32_t n) const;

    /// True when runResolvedFrom may stand for runFrom: graph input 0 hands its block out, every
    /// step runs a processor on resolved blocks and hands its result on without a push, dropping at
    /// most its own input, and nothing is left to silence or drop after the steps.
    bool runsOnlyResolved() const noexcept { return m_onlyResolved; }
    /// runFrom of a plan that runsOnlyResolved, written out in the caller: a block that repeats
    /// spends no frame of its own on the plan. Audio thread, graph lock held; never allocates.
    [[gnu::always_inline]] void runResolvedFrom(Frames& input, float** outputs, std::int32_t n) const
    {
        if (!m_directPairs.empty() && !boundTo(outputs, n))
            bindOutputs(outputs, n);
        runResolvedBound(input, outputs, n);
    }
    /// runResolvedFrom for a block over the outputs and length of this plan's last run (run,
    /// runFrom or runResolvedFrom): the Direct outputs point at them already, as that run left them.
    [[gnu::always_inline]] void runResolvedBound(Frames& input, [[maybe_unused]] float** outputs, std::int32_t n) const
    {
        assert(m_directPairs.empty() || boundTo(outputs, n));
        if (m_soleStep != nullptr) {
            runSoleStep(input, n);
            return;
        }
        *m_inputHandOut = &input;
        for (const Step& step : m_steps) {
            // The call's arguments are read only on the way that makes it, so nothing of the step
            // waits in a saved register across another call.
            Frames* const handed = *step.input;
            Frames& result = handed != nullptr ? step.call(*step.adapter, *handed, step.result, step.adds, step.ports, n)
                                               : callWithMissing(step, n);
            *step.handOut = &result;
            if (step.run == Run::ResolvedLast)
                *step.input = nullptr;
        }
    }

    /// True when the whole of runResolvedBound is one processor's call (runSoleStep): the plan
    /// runsOnlyResolved, and its one step reads graph input 0 and writes a graph output itself.
    bool runsOneStep() const noexcept { return m_soleStep != nullptr; }
    /// runResolvedBound of a plan that runsOneStep: the block goes straight into the call, and
    /// nothing reads what comes back. Audio thread, graph lock held; throws what the processor throws.
    [[gnu::always_inline]] void runSoleStep(Frames& input, std::int32_t n) const
    {
        const Step& step = *m_soleStep;
        step.call(*step.adapter, input, step.result, step.adds, step.ports, n);
    }

    // --- What the plan holds (tests, benchmarks) ---------------------------------------------------
    enum class StepKind : std::uint8_t { Adapter, Output, Node };
    enum class FeedKind : std::uint8_t { Silence, Pass, Forward, Sum, Ring, Direct };

    std::size_t getNumSteps() const noexcept { return m_kinds.size(); }
    StepKind getStepKind(std::size_t step) const noexcept { return m_kinds[step]; }
    /// Tells this plan apart from every other plan compiled in the process, also one compiled at the
    /// same address after this one is gone: what a caller learnt about a block through one plan
    /// holds while the graph's plan has the same serial (never 0).
    std::uint64_t getSerial() const noexcept { return m_serial; }
    /// How the destination node (an input node or a graph output) is fed; Silence for a node the
    /// plan does not feed.
    FeedKind getFeedKind(const ProcessorNode* destination) const noexcept;
    /// True when the step of `adapter` runs it on the blocks the plan resolved (processesResolved).
    bool runsResolved(const ProcessAdapter* adapter) const noexcept;
    /// True when every consumer of graph input `index` only reads the block pushed into it (sums,
    /// delay rings, graph outputs, processors working out of place): the caller may then push the
    /// host's own input buffers instead of a copy.
    bool onlyReadsInput(unsigned index) const noexcept
    {
        return index < m_readOnlyInputs.size() && m_readOnlyInputs[index];
    }
    /// True when all the plan does is hand graph input 0 on unchanged: every step is a graph output
    /// fed by that input alone (a Pass), every other output is inactive. A caller may then copy the
    /// input pair to the outputs passesInputTo names and zero the others: what run writes, bit for
    /// bit, without the frame stacks.
    bool passesInputThrough() const noexcept { return m_passesInputThrough; }
    /// With passesInputThrough: whether host output pair `pair` receives the input pair.
    bool passesInputTo(std::size_t pair) const noexcept { return pair < m_passPairs.size() && m_passPairs[pair]; }

private:
    struct Feed {
        ProcessorNode* destination;
        std::uint32_t firstSource;
        std::uint32_t numSources;
        std::int32_t alignTo;  // the delay a Ring feed aligns its sources to
        FeedKind kind;
    };
    // How a step runs: as its kind says, or (Resolved, an Adapter step) on the blocks resolved
    // by resolveBlocks; ResolvedLast: Resolved, and the last step to read its input, which it
    // drops itself; Written: a graph output whose sources wrote the host's pair themselves (a
    // Direct feed), nothing left to do.
    enum class Run : std::uint8_t { Adapter, Output, Node, Resolved, ResolvedLast, Written };
    // One record per step, one cache line each, walked in order by run: what a step needs is in
    // its record or one load away.
    struct alignas(64) Step {
        StepKind kind = StepKind::Node;
        Run run = Run::Node;
        bool adds = false;              // Resolved: the result is added to `result`
        bool pushes = false;            // Resolved: the result is pushed to `pushTo`, not handed out
        union {
            std::int32_t outputPair = -1;  // Output steps: the host output pair
            LivePorts ports;               // Resolved: the processor's live input and output
        };
        std::uint32_t firstFeed = 0;    // Adapter: its input nodes; Output: one feed
        std::uint32_t numFeeds = 0;
        // The sources whose handed-out block this step is the last to read: dropped right after it
        // (m_drops), while their lines are still at hand.
        std::uint32_t firstDrop = 0;
        std::uint32_t numDrops = 0;
        union {
            ProcessorNode* node = nullptr;  // Node and Output steps: the node or graph output
            ProcessAdapter* adapter;        // Adapter and Resolved steps
        };
        // Resolved steps: where the source hands out the input block, where the result goes (null:
        // in place), and where it is handed on (the output node's hand-out place) or pushed (its
        // output node); for a Direct result, which nothing reads on, m_unread. A source that handed nothing out makes the
        // step pop the processor's input node, which reports the missing block as a pop would.
        Frames** input = nullptr;
        Frames* result = nullptr;
        union {
            Frames** handOut = nullptr;  // pushes false
            ProcessorNode* pushTo;       // pushes true
        };
        ResolvedCall call = nullptr;  // the adapter's processResolved (ProcessAdapter::resolvedCall)
    };
    static_assert(sizeof(Step) == 64, "a step is one cache line");

    /// Classifies and files the feed of `destination`; false when it is forwarded (nothing to run).
    /// `readOnlyPass`: a Pass feed into this destination only reads the source's block;
    /// `skipsSilence`: its processor takes an input without sources as absent (nothing to run).
    bool addFeed(ProcessorNode& destination, int alignTo, bool ringAligns, bool readOnlyPass, bool skipsSilence);
    /// Makes the feed `feed` Direct when its sources allow it (see the file comment): `target` is
    /// the block they write into; `stepOf` gives each adapter's step, which must follow the terms' order.
    template <class StepOf>
    void makeDirect(Feed& feed, Frames* target, const StepOf& stepOf);
    /// Lets every fan-out whose consumers all only read push its block without copies, and notes
    /// the graph inputs whose consumers all only read.
    void shareReadOnlyFanOuts(const Graph& graph);
    /// Notes whether the plan only passes graph input 0 on (passesInputThrough).
    void notePassThrough(const Graph& graph);
    /// Makes Resolved every step of a processor with processesResolved whose one live input has
    /// nothing to run (its source hands its block out, forwarded to it unless it works out of place)
    /// and which has one live output; after every mark is set.
    void resolveBlocks();
    /// Gives every node that hands its block out its place in m_handOuts, in the order of the
    /// steps that fill them. After every forward and sharing is set, before resolveBlocks.
    void placeHandOuts();
    /// Files each node that hands its block out under the last step reading it (m_drops); those
    /// no step reads are dropped after the last step. After every mark is set.
    void placeDrops();
    void feedInput(const Feed& feed, std::int32_t n) const;
    void writeOutput(const Feed& feed, float* left, float* right, std::int32_t n) const;
    /// True when the Direct outputs point at these host channels with this length already.
    bool boundTo(float* const* outputs, std::int32_t n) const noexcept
    {
        return n == m_boundLength && outputs[m_firstBound] == m_boundOutputs[0] &&
               outputs[m_firstBound + 1] == m_boundOutputs[1] && (m_boundOutputs.size() == 2 || boundToRest(outputs));
    }
    bool boundToRest(float* const* outputs) const noexcept;
    void runSteps(float** outputs, std::int32_t n) const;
    /// A Resolved step whose source handed nothing out (it failed to give a block): its input
    /// node's pop, which reports the missing block.
    static Frames& popMissing(const Step& step);
    /// The call of a Resolved step whose source handed nothing out, on popMissing's block.
    [[gnu::cold, gnu::noinline]] static Frames& callWithMissing(const Step& step, std::int32_t n);
    void bindOutputs(float* const* outputs, std::int32_t n) const noexcept;
    /// Takes the steps with nothing to do out of the run (a graph output its sources wrote), after
    /// placeDrops; what they dropped goes with the step before. Notes every step's kind first. A
    /// Resolved step whose one drop is its own input becomes ResolvedLast.
    void dropIdleSteps();
    /// Notes, for every step that runs, the lines its block waits for (m_ahead); after dropIdleSteps.
    void placeAhead();

    // How many steps before its own a step's lines are fetched: far enough for a line from memory
    // to arrive while the steps between run, near enough that it is still at hand.
    static constexpr std::size_t kAhead = 2;
    static constexpr int kAheadLines = 4;  // ProcessAdapter::kBlockLines
    // The lines one step's block waits for besides the blocks and the step's own record: its
    // processor's blockLines (the rest repeat the first), or the node a Node or Output step runs.
    struct Ahead {
        const void* lines[kAheadLines];
    };

    // The steps run walks; m_kinds has every step of the order, those taken out of the run too.
    std::vector<Step> m_steps;
    // One entry per step of m_steps and kAhead more at the end (lines of the plan itself), so that
    // each step fetches those of the step kAhead after it without a test: a large circuit's block
    // then finds a processor's state arriving rather than waits for it line by line. Addresses of
    // the objects as they were when the plan was compiled; a fetch of one no longer there costs
    // nothing but the fetch.
    std::vector<Ahead> m_ahead;
    std::vector<StepKind> m_kinds;
    // Graph input 0, and where it hands its block out (null: it pushes it), for runFrom.
    ProcessorNode* m_input = nullptr;
    Frames** m_inputHandOut = nullptr;
    std::uint64_t m_serial = 0;
    std::vector<Feed> m_feeds;
    // Feeds with nothing to run, kept for getFeedKind: Forward, a Pass whose destination reads
    // straight from its sharing source, and the Silence of an input its processor leaves out.
    std::vector<Feed> m_forwards;
    // Nodes forwarding or sharing their block: what they handed out is dropped after each block,
    // by the step that read it last (m_drops, ranges of Step::firstDrop) or after the steps
    // (m_lateDrops), as a null written into its place.
    std::vector<ProcessorNode*> m_sharers;
    std::vector<Frames**> m_drops;
    std::vector<Frames**> m_lateDrops;
    // The places where those nodes keep the block they hand out, one array for all of them, sized
    // once (the nodes hold pointers into it): a block reads and writes these few lines in order
    // rather than one line of every node.
    std::vector<Frames*> m_handOuts;
    std::vector<ProcessorNode*> m_sources;
    std::vector<std::int32_t> m_silentPairs;  // outputs that are inactive: zeroed every block
    std::vector<bool> m_readOnlyInputs;       // per graph input: see onlyReadsInput
    bool m_passesInputThrough = false;
    bool m_onlyResolved = false;              // see runsOnlyResolved
    // The one step of a plan that runsOnlyResolved whose whole block is a single processor reading
    // graph input 0 (the last to read it) and writing a Direct output: the input's hand-out place
    // is null before such a block and after it, so runResolvedBound leaves it alone. Null otherwise.
    const Step* m_soleStep = nullptr;
    std::vector<bool> m_passPairs;            // per host output pair: see passesInputTo
    // Per host output pair, a borrowed block: the target of a Direct graph output, pointed at the
    // pair by every run that has such an output (m_directPairs).
    std::vector<std::unique_ptr<Frames>> m_outputBlocks;
    std::vector<std::int32_t> m_directPairs;
    // The host channels the output blocks point at, two per Direct pair in m_directPairs' order,
    // and the length (audio thread): a host hands the same buffers block after block, and the
    // blocks are pointed again only when they change. m_firstBound: the first channel of the first
    // Direct pair.
    mutable std::vector<float*> m_boundOutputs;
    // Where a Direct step's result is handed "on" (audio thread, never read): a step then stores its
    // result without asking whether anything takes it.
    mutable Frames* m_unread = nullptr;
    mutable std::int32_t m_boundLength = -1;
    std::int32_t m_firstBound = 0;
    // Compiling only: for each feed that reads its source's block without writing it, the source
    // and the input node to mark readsShared when its source shares (null: none).
    std::vector<std::pair<ProcessorNode*, ProcessorNode*>> m_readers;
};

}  // namespace processing
