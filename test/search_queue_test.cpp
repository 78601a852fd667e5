// shortest_path's two queues, internal types, driven side by side by seeded random operation streams
// that keep to the search's access pattern, and checked against an ordered set of the entries queued.
#include <catch2/catch_test_macros.hpp>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "graph_detail/search_queue.hpp"
#include "splitmix64.hpp"

namespace {

using graph_detail::BinaryQueue;
using graph_detail::RadixQueue;
using Entry = std::pair<int, int>;  // (distance, node): the order both queues must pop in

// The largest distance the search queues: one at INT_MAX counts as unreached and is never pushed.
constexpr int top_distance = std::numeric_limits<int>::max() - 1;

// A stream of expansions, as the search makes them: each pops one entry and pushes 0 to 3 entries at
// or above its distance, at a weight drawn with the odds below. An empty queue restarts just above the
// last distance.
struct Stream {
    const char* what;
    int node_count;
    int expansions;
    int zero;   // weight 0: a push at the popped distance, beside the run
    int tie;    // 1 or 2
    int wide;   // 3 to 999
    int jump;   // 2^b to 2^(b+1) - 1, b drawn from 0 to 30: every bucket bit
    int top;    // to within 2 of top_distance
    int burst;  // one expansion in 16 also pushes up to `burst` nodes at one distance: a dense run
    int drain;  // the odds in 1000 that an expansion pops the queue empty first
};

// A node count that is no multiple of 64 leaves the radix queue's last bitmap word part-used.
const Stream streams[] = {
    {"zero-weight pushes among sorted runs", 2000, 2000, 40, 40, 10, 1, 0, 40, 0},
    {"dense runs full of ties over few nodes", 300, 2000, 20, 60, 5, 0, 0, 300, 5},
    {"dense runs over a full last bitmap word", 320, 2000, 20, 60, 5, 0, 0, 320, 5},
    {"sparse runs over many nodes", 100000, 2000, 10, 30, 50, 5, 0, 150, 0},
    {"dense runs over many nodes", 5000, 1000, 20, 40, 10, 0, 0, 600, 5},
    {"jumps across every bucket bit", 1000, 3000, 10, 20, 10, 20, 0, 20, 0},
    {"distances within 2 of the top", 700, 3000, 20, 20, 10, 10, 3, 50, 5},
    {"drained to empty and refilled", 600, 2000, 20, 40, 20, 0, 0, 60, 60},
};

// Feeds both queues and the set the same operations.
class Driver {
public:
    explicit Driver(std::size_t node_count) : binary(node_count), radix(node_count), popped_at(node_count, -1) {}

    int last_distance() const { return last; }
    bool empty() const { return present.empty(); }

    // A pair already pushed once is left out: the search lowers a node's distance before it queues it.
    // Pushes never go below the last pop, so a pair pushed before is either queued or popped at it.
    void push(int distance, int node) {
        if (popped_at[static_cast<std::size_t>(node)] == distance || !present.insert({distance, node}).second) return;
        binary.push(distance, node);
        radix.push(distance, node);
        // Beside the run lies a heap of the nodes pushed at its distance, which upcoming() does not see.
        if (distance == last) beside_run = true;
    }

    // Assertions are costly in this loop: each is reached only when its condition fails.
    void pop() {
        const Entry expected = *present.begin();
        present.erase(present.begin());
        const graph_detail::QueueEntry b = binary.pop();
        const graph_detail::QueueEntry r = radix.pop();
        if (Entry{b.distance, b.node} != expected) REQUIRE(Entry{b.distance, b.node} == expected);
        if (Entry{r.distance, r.node} != expected) REQUIRE(Entry{r.distance, r.node} == expected);
        if (expected.first != last) beside_run = false;  // a new run, sorted from every entry at its distance
        last = expected.first;
        popped_at[static_cast<std::size_t>(expected.second)] = last;
        if (binary.empty() != present.empty()) REQUIRE(binary.empty() == present.empty());
        if (radix.empty() != present.empty()) REQUIRE(radix.empty() == present.empty());
    }

    void drain() {
        while (!present.empty()) {
            pop();
            check_hints();
        }
    }

    long exact_hints = 0;  // hints that named a node, so the checks below were not all skipped

    // next() names the next pop exactly; upcoming(k) the one k pops after it, or a later one at the
    // same distance while nodes wait beside the run.
    void check_hints() {
        static_assert(BinaryQueue::next() < 0 && BinaryQueue::upcoming(0) < 0, "the binary queue gives no hints");
        constexpr std::size_t farthest = 16;
        soonest.clear();  // the next farthest + 1 pops, if nothing is pushed meanwhile
        for (auto it = present.begin(); it != present.end() && soonest.size() <= farthest; ++it) {
            soonest.push_back(*it);
        }
        if (const int node = radix.next(); node >= 0) {
            if (soonest.empty() || soonest[0] != Entry{last, node}) FAIL("next() names " << node);
            ++exact_hints;
        }
        for (const std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{8}, farthest}) {
            const int node = radix.upcoming(k);
            if (node < 0) continue;
            const Entry hinted{last, node};
            const auto soonest_k = soonest.begin() + static_cast<std::ptrdiff_t>(std::min(k, soonest.size()));
            const bool right = beside_run ? present.count(hinted) == 1 &&
                                                std::find(soonest.begin(), soonest_k, hinted) == soonest_k
                                          : k < soonest.size() && soonest[k] == hinted;
            if (!right) FAIL("upcoming(" << k << ") names " << node << (beside_run ? " beside a heap" : ""));
            if (!beside_run) ++exact_hints;
        }
    }

private:
    BinaryQueue binary;
    RadixQueue radix;
    std::set<Entry> present;
    std::vector<int> popped_at;  // per node, the distance of its last pop
    std::vector<Entry> soonest;
    int last = 0;  // the distance of the last pop; before the first, the radix queue's least is 0
    bool beside_run = false;
};

int distance_above(int base, std::int64_t offset) {
    return static_cast<int>(std::min<std::int64_t>(top_distance, base + offset));
}

int pushed_distance(const Stream& s, Rng& rng, int base) {
    const int odds[] = {s.zero, s.tie, s.wide, s.jump, s.top};
    int pick = rng.below(s.zero + s.tie + s.wide + s.jump + s.top);
    int kind = 0;
    while (pick >= odds[kind]) pick -= odds[kind++];
    switch (kind) {
    case 0: return base;
    case 1: return distance_above(base, 1 + rng.below(2));
    case 2: return distance_above(base, 3 + rng.below(997));
    case 3: {
        const int bit = rng.below(31);
        const auto low = static_cast<std::int64_t>(rng.next() % (std::uint64_t{1} << bit));
        return distance_above(base, (std::int64_t{1} << bit) + low);
    }
    default: return std::max(base, top_distance - rng.below(3));
    }
}

void run_stream(const Stream& s, Rng& rng) {
    Driver d(static_cast<std::size_t>(s.node_count));
    for (int expansion = 0; expansion < s.expansions; ++expansion) {
        CAPTURE(expansion);
        if (rng.below(1000) < s.drain) d.drain();
        // Restarted one above: at the last distance the node may have popped already.
        if (d.empty()) d.push(distance_above(d.last_distance(), 1), rng.below(s.node_count));
        if (d.empty()) break;  // at the top, with that node popped there
        d.pop();
        d.check_hints();
        const int base = d.last_distance();
        for (int n = rng.below(4); n > 0; --n) d.push(pushed_distance(s, rng, base), rng.below(s.node_count));
        if (rng.one_in(16)) {
            const int distance = pushed_distance(s, rng, base);
            for (int n = rng.below(s.burst); n > 0; --n) d.push(distance, rng.below(s.node_count));
        }
        d.check_hints();
    }
    d.drain();
    CHECK(d.exact_hints > 0);
}

}  // namespace

TEST_CASE("both queues pop in ascending (distance, node) order under the search's pushes, as the hints foretell",
          "[search_queue]") {
    for (const Stream& s : streams) {
        for (std::uint64_t seed = 1; seed <= 2; ++seed) {
            INFO(s.what << ", " << s.node_count << " nodes, seed " << seed);
            Rng rng(static_cast<std::uint64_t>(s.node_count) * 1000 + seed);
            run_stream(s, rng);
        }
    }
}
