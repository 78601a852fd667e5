#pragma once

// Internals of graph_t.hpp, not part of its interface: the priority queues of shortest_path.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

// The number of nodes from which shortest_path uses the radix queue; below it the binary heap is
// faster. The tests set it to run every search through either queue.
#ifndef GRAPH_RADIX_QUEUE_MIN_NODES
#define GRAPH_RADIX_QUEUE_MIN_NODES 1024
#endif

namespace graph_detail {

struct QueueEntry {
    int distance;
    int node;
};

// A pair packed into one integer orders like the pair, as both halves are non-negative.
inline std::uint64_t pack(int distance, int node) noexcept {
    return std::uint64_t{static_cast<std::uint32_t>(distance)} << 32 | static_cast<std::uint32_t>(node);
}

inline QueueEntry unpack(std::uint64_t packed) noexcept {
    return {static_cast<int>(packed >> 32), static_cast<int>(packed & 0xffffffffu)};
}

// (distance, node id) entries, both non-negative, popped smallest pair first. This order is what
// decides the search's ties, so the queues below must pop alike.
class BinaryQueue {
public:
    explicit BinaryQueue(std::size_t expected_size);
    void push(int distance, int node);
    bool empty() const noexcept { return heap.empty(); }
    QueueEntry pop();
    // The hints of RadixQueue, always -1: on the small graphs that this queue serves, prefetching
    // does not pay.
    static constexpr int next() noexcept { return -1; }
    static constexpr int upcoming(std::size_t /*ahead*/) noexcept { return -1; }

private:
    std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<std::uint64_t>> heap;
};

// A monotone radix heap that pops in BinaryQueue's order for the searches it serves, where no push
// goes below the distance of the last pop D (weights are never negative). Every entry at D is either
// in the run, sorted by id when D became the least distance, or in `later`, pushed at D since over a
// zero-weight edge; the smaller of their two heads is the smallest pair queued. Entries above D sit
// in buckets by the highest bit in which their distance differs from D, and a bucket is split only
// once everything below it has popped.
class RadixQueue {
public:
    // Node ids must be below `node_count`.
    explicit RadixQueue(std::size_t node_count);
    // `distance` must be at least the distance of the last pop.
    void push(int distance, int node);
    bool empty() const noexcept { return run_next == run.size() && later.empty() && nonempty_buckets == 0; }
    QueueEntry pop();
    // The node that the next pop returns, or -1 when that takes a refill.
    int next() const noexcept {
        if (later_first()) return later.top();
        return run_next < run.size() ? run[run_next] : -1;
    }
    // A guess for prefetching: the run's node `ahead` places after its next one, or -1 past the
    // run's end. Nodes waiting in `later` may pop in between.
    int upcoming(std::size_t ahead) const noexcept {
        const std::size_t at = run_next + ahead;
        return at < run.size() ? run[at] : -1;
    }

private:
    static constexpr int bucket_count = 32;  // distances are below 2^31

    // Whether the next pop comes from `later` rather than from the run.
    bool later_first() const noexcept {
        return !later.empty() && (run_next == run.size() || later.top() < run[run_next]);
    }
    void refill();
    void sort_run();
    static int highest_bit(std::uint32_t x) noexcept;  // x > 0
    static int lowest_bit(std::uint64_t x) noexcept;   // x > 0

    std::uint32_t least = 0;  // the distance of the run, of `later` and of the last pop
    std::vector<int> run;     // nodes at `least`, ascending
    std::size_t run_next = 0;
    std::priority_queue<int, std::vector<int>, std::greater<int>> later;
    // buckets[b]: entries above `least` whose distance first differs from it in bit b - 1.
    std::array<std::vector<std::uint64_t>, bucket_count> buckets;  // packed entries
    std::uint32_t nonempty_buckets = 0;  // bit b set while buckets[b] holds entries
    // One bit per node id, all clear between refills: a run with many nodes is sorted by setting
    // their bits and reading them back in order, which costs a sweep over the bits instead of a
    // comparison sort.
    std::vector<std::uint64_t> run_bits;
};

inline BinaryQueue::BinaryQueue(std::size_t expected_size) {
    std::vector<std::uint64_t> storage;
    storage.reserve(expected_size);
    heap = decltype(heap)(std::greater<std::uint64_t>{}, std::move(storage));
}

inline void BinaryQueue::push(int distance, int node) {
    heap.push(pack(distance, node));
}

inline QueueEntry BinaryQueue::pop() {
    const std::uint64_t top = heap.top();
    heap.pop();
    return unpack(top);
}

inline RadixQueue::RadixQueue(std::size_t node_count) : run_bits((node_count + 63) / 64) {}

inline void RadixQueue::push(int distance, int node) {
    const auto d = static_cast<std::uint32_t>(distance);
    if (d == least) {
        later.push(node);
        return;
    }
    const int b = highest_bit(d ^ least) + 1;
    buckets[b].push_back(pack(distance, node));
    nonempty_buckets |= 1u << b;
}

inline QueueEntry RadixQueue::pop() {
    if (run_next == run.size() && later.empty()) refill();
    int node;
    if (later_first()) {
        node = later.top();
        later.pop();
    } else {
        node = run[run_next++];
    }
    return {static_cast<int>(least), node};
}

// Moves the least distance up to the smallest one queued and makes the run of its nodes.
inline void RadixQueue::refill() {
    const int b = lowest_bit(nonempty_buckets);
    std::vector<std::uint64_t>& bucket = buckets[b];
    least = static_cast<std::uint32_t>(unpack(*std::min_element(bucket.begin(), bucket.end())).distance);
    run.clear();
    run_next = 0;
    for (const std::uint64_t entry : bucket) {
        const QueueEntry e = unpack(entry);
        const auto d = static_cast<std::uint32_t>(e.distance);
        if (d == least) {
            run.push_back(e.node);
        } else {
            // Below b: d and least agree on every bit from b - 1 up.
            const int lower = highest_bit(d ^ least) + 1;
            buckets[lower].push_back(entry);
            nonempty_buckets |= 1u << lower;
        }
    }
    bucket.clear();
    nonempty_buckets &= ~(1u << b);
    sort_run();
}

inline void RadixQueue::sort_run() {
    // The sweep reads 64 ids per step, the comparison sort some log2(size) steps per id.
    if (run.size() * 8 < run_bits.size()) {
        std::sort(run.begin(), run.end());
        return;
    }
    for (const int node : run) run_bits[static_cast<std::size_t>(node) / 64] |= std::uint64_t{1} << (node % 64);
    run.clear();
    for (std::size_t word = 0; word < run_bits.size(); ++word) {
        for (std::uint64_t bits = run_bits[word]; bits != 0; bits &= bits - 1) {
            run.push_back(static_cast<int>(word * 64) + lowest_bit(bits));
        }
        run_bits[word] = 0;
    }
}

inline int RadixQueue::highest_bit(std::uint32_t x) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    return 31 - __builtin_clz(x);
#else
    int bit = 0;
    while (x >>= 1) ++bit;
    return bit;
#endif
}

inline int RadixQueue::lowest_bit(std::uint64_t x) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(x);
#else
    int bit = 0;
    while (!(x & 1u)) {
        x >>= 1;
        ++bit;
    }
    return bit;
#endif
}

}  // namespace graph_detail
