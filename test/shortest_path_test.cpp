#include <catch2/catch_test_macros.hpp>
#include <catch2/matchers/catch_matchers_predicate.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "graph_t.hpp"

namespace {

constexpr int int_max = std::numeric_limits<int>::max();
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Edge payload: a name to tell which edge was weighed, and the weight to hand out for it.
struct Link {
    std::string name;
    double weight;
};

struct LinkDef {
    int from;
    int to;
    const char* name;
    double weight;
};

using Log = std::vector<std::string>;
using LinkGraph = Graph<int, Link>;

// Nodes 0 .. node_count - 1, then one edge per entry in list order, so edge ids follow the list.
LinkGraph make_graph(int node_count, const std::vector<LinkDef>& links) {
    LinkGraph g;
    for (int i = 0; i < node_count; ++i) g.add_node(i);
    for (const LinkDef& l : links) g.add_edge(Link{l.name, l.weight}, l.from, l.to);
    return g;
}

// Hands out each edge's stored weight and logs the edge names in call order.
auto logged(Log& log) {
    return [&log](const Link& link) {
        log.push_back(link.name);
        return link.weight;
    };
}

// The message of an exception of exactly std::runtime_error, or a note on what else happened.
template <typename Call>
std::string runtime_error_text(Call&& call) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        if (typeid(e) != typeid(std::runtime_error)) return std::string("[derived type] ") + e.what();
        return e.what();
    } catch (const std::exception& e) {
        return std::string("[other exception] ") + e.what();
    } catch (...) {
        return "[non-standard exception]";
    }
    return "[no exception]";
}

// Whether `text` holds `number` as a whole run of digits, so that 5 is not found inside 15 or 50.
bool names_number(const std::string& text, int number) {
    const std::string wanted = std::to_string(number);
    std::size_t i = 0;
    while (i < text.size()) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        if (text.substr(i, j - i) == wanted) return true;
        i = j;
    }
    return false;
}

auto names_edge(int edge_id) {
    return Catch::Matchers::Predicate<std::invalid_argument>(
        [edge_id](const std::invalid_argument& e) { return names_number(e.what(), edge_id); },
        "what() names edge " + std::to_string(edge_id));
}

enum : int { A, B, C, D, E };

// The five-node acyclic graph with every edge weighing 1.
const std::vector<LinkDef> five_node_links{{A, B, "ab", 1}, {A, C, "ac", 1}, {B, C, "bc", 1}, {B, D, "bd", 1},
                                            {C, D, "cd", 1}, {D, E, "de", 1}, {C, E, "ce", 1}};

// a→b 1, a→c 5, b→c 1, d→a 1, d→b 1, c→d (edge 5, the one under test). From a to d the edges
// ab, ac, bc are weighed before cd; d is the target and never expanded. No node has id 5.
const std::vector<LinkDef> refusal_links{{A, B, "ab", 1}, {A, C, "ac", 5}, {B, C, "bc", 1},
                                          {D, A, "da", 1}, {D, B, "db", 1}, {C, D, "cd", 1}};
constexpr int refused_edge = 5;

// Searches a to d on the refusal graph; edge cd weighs `cd` in the weight function's own result type.
template <typename Result>
std::vector<int> search_with_cd_weighing(Result cd, Log& log) {
    const LinkGraph g = make_graph(4, refusal_links);
    return g.shortest_path(A, D, [&log, cd](const Link& link) -> Result {
        log.push_back(link.name);
        return link.name == "cd" ? cd : static_cast<Result>(link.weight);
    });
}

}  // namespace

TEST_CASE("each expansion weighs every outgoing edge once and ties keep the first offer", "[shortest_path]") {
    struct Row {
        const char* name;
        int node_count;
        std::vector<LinkDef> links;
        int from;
        int to;
        std::vector<int> expected;
        Log weighed;
    };
    const Row rows[] = {
        {"five-node graph, a to b", 5, five_node_links, A, B, {A, B}, {"ab", "ac"}},
        // Through c, d is offered 2 again; b keeps it.
        {"five-node graph, a to d", 5, five_node_links, A, D, {A, B, D}, {"ab", "ac", "bc", "bd", "cd", "ce"}},
        // e is first offered 2 from c; d's offer of 3 loses.
        {"five-node graph, a to e", 5, five_node_links, A, E, {A, C, E},
         {"ab", "ac", "bc", "bd", "cd", "ce", "de"}},
        // y is settled at 2 and its outdated entry at 5 still pops before w at 12: yw is weighed twice.
        {"outdated queue entry", 4, {{A, B, "xy", 5}, {A, C, "xz", 1}, {C, B, "zy", 1}, {B, D, "yw", 10}}, A, D,
         {A, C, B, D}, {"xy", "xz", "zy", "yw", "yw"}},
        {"self-loop on a node expanded twice", 4,
         {{A, B, "ab", 5}, {A, C, "ac", 1}, {C, B, "cb", 1}, {B, B, "bb", 0}, {B, D, "bd", 10}}, A, D,
         {A, C, B, D}, {"ab", "ac", "cb", "bb", "bd", "bb", "bd"}},
        // Equal offers change nothing, so zero-weight loops neither requeue forever nor reroute.
        {"zero-weight self-loop and cycle", 3, {{A, A, "aa", 0}, {A, B, "ab", 0}, {B, A, "ba", 0}, {B, C, "bc", 1}},
         A, C, {A, B, C}, {"aa", "ab", "ba", "bc"}},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        const LinkGraph g = make_graph(row.node_count, row.links);
        Log log;
        CHECK(g.shortest_path(row.from, row.to, logged(log)) == row.expected);
        CHECK(log == row.weighed);
    }
}

TEST_CASE("each parallel edge is weighed with its own payload in creation order", "[shortest_path]") {
    enum : int { P, Q, R };
    struct Row {
        const char* name;
        std::vector<LinkDef> links;
        Log weighed;
    };
    const Row rows[] = {
        // Weighing only the first p→q edge would give p, r, q at 4.
        {"lighter edge second", {{P, Q, "pq5", 5}, {P, Q, "pq1", 1}, {P, R, "pr", 2}, {R, Q, "rq", 2}},
         {"pq5", "pq1", "pr"}},
        // Weighing only the last p→q edge would give p, r, q at 4 as well.
        {"lightest of three in the middle",
         {{P, Q, "pq5", 5}, {P, Q, "pq1", 1}, {P, Q, "pq4", 4}, {P, R, "pr", 2}, {R, Q, "rq", 2}},
         {"pq5", "pq1", "pq4", "pr"}},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        const LinkGraph g = make_graph(3, row.links);
        Log log;
        CHECK(g.shortest_path(P, Q, logged(log)) == std::vector<int>{P, Q});
        CHECK(log == row.weighed);
        CHECK(g.find_edge(P, Q) == 0);
    }
}

TEST_CASE("weights are truncated toward zero", "[shortest_path]") {
    // a→b directly (created first), or a→c→b.
    struct Row {
        double ab;
        double ac;
        double cb;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {2.0, 0.9, 1.9, {A, C, B}},   // 0 + 1 < 2; rounding would give 3
        {2.0, -0.5, 1.9, {A, C, B}},  // -0.5 weighs 0 and is no error
        {3.0, 2.7, 0.0, {A, C, B}},   // 2 + 0 < 3; rounding would tie at 3
        {2.9, 1.0, 1.0, {A, B}},      // 2.9 weighs 2: a tie that the direct edge offered first
    };
    for (const Row& row : rows) {
        CAPTURE(row.ab, row.ac, row.cb);
        const LinkGraph g = make_graph(3, {{A, B, "ab", row.ab}, {A, C, "ac", row.ac}, {C, B, "cb", row.cb}});
        Log log;
        CHECK(g.shortest_path(A, B, logged(log)) == row.expected);
    }
}

TEST_CASE("a distance that would pass INT_MAX leaves its node unreached", "[shortest_path]") {
    struct Row {
        const char* name;
        int node_count;
        std::vector<LinkDef> links;
        int to;
        std::vector<int> expected;  // empty: "No path found"
    };
    const Row rows[] = {
        {"one edge of INT_MAX", 2, {{A, B, "ab", int_max}}, B, {}},
        {"two edges of 2e9", 3, {{A, B, "ab", 2e9}, {B, C, "bc", 2e9}}, C, {}},
        {"one edge of INT_MAX - 1", 2, {{A, B, "ab", int_max - 1}}, B, {A, B}},
        {"a total of INT_MAX - 1", 3, {{A, B, "ab", 1}, {B, C, "bc", int_max - 2}}, C, {A, B, C}},
        {"a total of exactly INT_MAX", 3, {{A, B, "ab", 1}, {B, C, "bc", int_max - 1}}, C, {}},
        // Wrapped around, the two-edge total would turn negative and win.
        {"a sum that would wrap", 3, {{A, B, "ab", 2e9}, {B, C, "bc", 2e9}, {A, C, "ac", int_max - 1}}, C, {A, C}},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        const LinkGraph g = make_graph(row.node_count, row.links);
        Log log;
        if (row.expected.empty()) {
            CHECK(runtime_error_text([&] { (void)g.shortest_path(A, row.to, logged(log)); }) == "No path found");
        } else {
            CHECK(g.shortest_path(A, row.to, logged(log)) == row.expected);
        }
    }
}

TEST_CASE("a weight that is negative, NaN or beyond int is refused with its edge id when weighed",
          "[shortest_path]") {
    const Log weighed_until_refusal{"ab", "ac", "bc", "cd"};
    const auto refused = [&](auto cd) {
        CAPTURE(cd);
        Log log;
        CHECK_THROWS_MATCHES(search_with_cd_weighing(cd, log), std::invalid_argument, names_edge(refused_edge));
        CHECK(log == weighed_until_refusal);
    };
    SECTION("out-of-range results of several types are refused") {
        for (double cd : {-1.0, -2.5, not_a_number, infinity, -infinity, 3e9, 2147483648.0}) refused(cd);
        refused(2147483647.0f);  // rounds to 2^31 as a float
        refused(-1);
        refused(-1LL);
        refused(3'000'000'000LL);
        refused(2'147'483'648LL);
        refused(3'000'000'000U);
    }

    SECTION("values at the edge of the range are accepted") {
        Log log;
        CHECK(search_with_cd_weighing(7LL, log) == std::vector<int>{A, B, C, D});
        CHECK(search_with_cd_weighing(7U, log) == std::vector<int>{A, B, C, D});
        CHECK(search_with_cd_weighing(-0.0, log) == std::vector<int>{A, B, C, D});
        // Truncated into range, then 2 + INT_MAX saturates: unreached, not refused.
        CHECK(runtime_error_text([&] { (void)search_with_cd_weighing(2147483647.9, log); }) == "No path found");
        CHECK(runtime_error_text([&] { (void)search_with_cd_weighing(2'147'483'647LL, log); }) == "No path found");
    }

    SECTION("an edge that is never weighed is never refused") {
        // b is the target, so its edge back to a is not weighed.
        const LinkGraph g = make_graph(2, {{A, B, "ab", 1}, {B, A, "ba", not_a_number}});
        Log log;
        CHECK(g.shortest_path(A, B, logged(log)) == std::vector<int>{A, B});
        CHECK(log == Log{"ab"});

        // The README's example: the search to b stops before it weighs bc; the search to c weighs it.
        const LinkGraph chain = make_graph(3, {{A, B, "ab", 1}, {B, C, "bc", -1}});
        const auto weight = [](const Link& link) { return link.weight; };
        CHECK(chain.shortest_path(A, B, weight) == std::vector<int>{A, B});
        CHECK_THROWS_MATCHES(chain.shortest_path(A, C, weight), std::invalid_argument, names_edge(1));
    }
}

TEST_CASE("a stateful weight function keeps its state across one search and leaves the caller's copy alone",
          "[shortest_path]") {
    // Records, at each call, how many calls this very object has seen.
    struct CountingWeight {
        std::vector<int>* seen;
        int calls = 0;
        double operator()(const Link& link) {
            seen->push_back(++calls);
            return link.weight;
        }
    };
    const LinkGraph g = make_graph(5, five_node_links);
    std::vector<int> seen;
    CountingWeight weight{&seen};
    CHECK(g.shortest_path(A, E, weight) == std::vector<int>{A, C, E});
    CHECK(seen == std::vector<int>{1, 2, 3, 4, 5, 6, 7});
    CHECK(weight.calls == 0);
}

TEST_CASE("the weight function is copied once into the call, moved once from std::move, and never inside",
          "[shortest_path]") {
    struct Counts {
        int copies = 0;
        int moves = 0;
    };
    // Weighs every edge 1 and counts how often it is copied and moved.
    struct CountedWeight {
        Counts* counts;
        explicit CountedWeight(Counts* c) : counts(c) {}
        CountedWeight(const CountedWeight& other) : counts(other.counts) { ++counts->copies; }
        CountedWeight(CountedWeight&& other) noexcept : counts(other.counts) { ++counts->moves; }
        CountedWeight& operator=(const CountedWeight&) = delete;
        double operator()(const Link&) const { return 1.0; }
    };
    enum class Argument { lvalue, const_lvalue, xvalue, prvalue };
    struct Row {
        const char* what;
        Argument argument;
        int copies;
        int moves;
    };
    const Row rows[] = {
        {"an lvalue", Argument::lvalue, 1, 0},
        {"a const lvalue", Argument::const_lvalue, 1, 0},
        {"an xvalue", Argument::xvalue, 0, 1},
        // A prvalue initialises the parameter itself: nothing to copy or move.
        {"a prvalue", Argument::prvalue, 0, 0},
    };
    const LinkGraph g = make_graph(5, five_node_links);
    for (const Row& row : rows) {
        INFO("passing " << row.what);
        Counts counts;
        CountedWeight weight(&counts);
        const CountedWeight& const_weight = weight;
        std::vector<int> path;
        switch (row.argument) {
            case Argument::lvalue: path = g.shortest_path(A, E, weight); break;
            case Argument::const_lvalue: path = g.shortest_path(A, E, const_weight); break;
            case Argument::xvalue: path = g.shortest_path(A, E, std::move(weight)); break;
            case Argument::prvalue: path = g.shortest_path(A, E, CountedWeight(&counts)); break;
        }
        CHECK(path == std::vector<int>{A, C, E});
        CHECK(counts.copies == row.copies);
        CHECK(counts.moves == row.moves);
    }
}

TEST_CASE("a missing start or target throws runtime_error before anything is weighed", "[shortest_path]") {
    const LinkGraph g = make_graph(2, {{A, B, "ab", 1}, {B, A, "ba", 1}});
    const LinkGraph empty;
    struct Row {
        const LinkGraph* graph;
        int from;
        int to;
    };
    const Row rows[] = {
        {&g, -1, B},
        {&g, 2, B},
        {&g, A, -1},
        {&g, A, 2},
        {&g, 2, 2},  // equal ends, both absent
        {&g, std::numeric_limits<int>::min(), int_max},
        {&empty, 0, 0},
    };
    for (const Row& row : rows) {
        CAPTURE(row.from, row.to);
        Log log;
        CHECK(runtime_error_text([&] { (void)row.graph->shortest_path(row.from, row.to, logged(log)); }) ==
              "One or both nodes not found in the graph.");
        CHECK(log.empty());
    }
}

TEST_CASE("an unreachable target throws runtime_error after every reachable edge is weighed",
          "[shortest_path]") {
    // a→b, b→a, b→c, d→a: d cannot be reached, and c has no way out.
    const LinkGraph g = make_graph(4, {{A, B, "ab", 1}, {B, A, "ba", 1}, {B, C, "bc", 1}, {D, A, "da", 1}});
    struct Row {
        int from;
        int to;
        Log weighed;
    };
    const Row rows[] = {
        {A, D, {"ab", "ba", "bc"}},
        {C, A, {}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.from, row.to);
        Log log;
        CHECK(runtime_error_text([&] { (void)g.shortest_path(row.from, row.to, logged(log)); }) == "No path found");
        CHECK(log == row.weighed);
    }
}

TEST_CASE("a start equal to the target is the whole path and nothing is weighed", "[shortest_path]") {
    const LinkGraph g = make_graph(3, {{A, A, "aa", 1}, {A, B, "ab", 1}, {B, C, "bc", 1}, {B, A, "ba", 1}});
    for (int node : {A, B, C}) {
        CAPTURE(node);
        Log log;
        CHECK(g.shortest_path(node, node, logged(log)) == std::vector<int>{node});
        CHECK(log.empty());
    }
}

TEST_CASE("paths have the least weight found by an all-pairs reference on random multigraphs",
          "[shortest_path]") {
    constexpr int node_count = 7;
    constexpr int edge_count = 18;
    constexpr long long unreachable = std::numeric_limits<long long>::max();
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        // Raw engine output is fixed by the standard; zero weights, self-loops and parallel edges
        // come up on their own.
        std::mt19937 gen(seed);
        std::vector<LinkDef> links;
        // lightest[u][v]: the lightest edge from u to v, the weight a hop u→v costs.
        std::vector<std::vector<long long>> lightest(node_count, std::vector<long long>(node_count, unreachable));
        for (int i = 0; i < edge_count; ++i) {
            const int from = static_cast<int>(gen() % node_count);
            const int to = static_cast<int>(gen() % node_count);
            const int weight = static_cast<int>(gen() % 10);
            links.push_back({from, to, "", static_cast<double>(weight)});
            lightest[from][to] = std::min<long long>(lightest[from][to], weight);
        }
        // Floyd-Warshall over the lightest hops.
        auto dist = lightest;
        for (int v = 0; v < node_count; ++v) dist[v][v] = 0;
        for (int k = 0; k < node_count; ++k) {
            for (int i = 0; i < node_count; ++i) {
                for (int j = 0; j < node_count; ++j) {
                    if (dist[i][k] != unreachable && dist[k][j] != unreachable) {
                        dist[i][j] = std::min(dist[i][j], dist[i][k] + dist[k][j]);
                    }
                }
            }
        }

        const LinkGraph g = make_graph(node_count, links);
        const auto weight = [](const Link& link) { return link.weight; };
        for (int from = 0; from < node_count; ++from) {
            for (int to = 0; to < node_count; ++to) {
                CAPTURE(seed, from, to, dist[from][to]);
                if (dist[from][to] == unreachable) {
                    CHECK(runtime_error_text([&] { (void)g.shortest_path(from, to, weight); }) == "No path found");
                    continue;
                }
                const std::vector<int> path = g.shortest_path(from, to, weight);
                CAPTURE(path);
                REQUIRE(!path.empty());
                CHECK(path.front() == from);
                CHECK(path.back() == to);
                std::vector<int> sorted = path;
                std::sort(sorted.begin(), sorted.end());
                CHECK(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
                long long total = 0;
                bool every_hop_is_an_edge = true;
                for (std::size_t i = 0; i + 1 < path.size(); ++i) {
                    const long long hop = lightest[path[i]][path[i + 1]];
                    every_hop_is_an_edge = every_hop_is_an_edge && hop != unreachable;
                    if (hop != unreachable) total += hop;
                }
                CHECK(every_hop_is_an_edge);
                CHECK(total == dist[from][to]);
            }
        }
    }
}
