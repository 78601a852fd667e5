#include <catch2/catch_test_macros.hpp>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graph_t.hpp"

namespace {

using Path = std::vector<int>;
using Paths = std::vector<Path>;

struct Arc {
    int from;
    int to;
};

// Nodes 0 .. node_count - 1, then one edge per arc in list order, so edge ids follow the list.
Graph<int, std::string> make_graph(int node_count, const std::vector<Arc>& arcs) {
    Graph<int, std::string> g;
    for (int i = 0; i < node_count; ++i) g.add_node(i);
    for (const Arc& a : arcs) g.add_edge(std::to_string(a.from) + "-" + std::to_string(a.to), a.from, a.to);
    return g;
}

enum : int { A, B, C, D, E };

// The five-node acyclic graph: a→b, a→c, b→c, b→d, c→d, d→e, c→e.
const std::vector<Arc> five_node_arcs{{A, B}, {A, C}, {B, C}, {B, D}, {C, D}, {D, E}, {C, E}};

// Independent oracle: the plain recursive depth-first enumeration over the arc list.
void enumerate(const std::vector<std::vector<int>>& succ, int at, int to, Path& path, Paths& out) {
    path.push_back(at);
    if (at == to) {
        out.push_back(path);
    } else {
        for (int next : succ[at]) {
            bool on_path = false;
            for (int p : path) on_path = on_path || p == next;
            if (!on_path) enumerate(succ, next, to, path, out);
        }
    }
    path.pop_back();
}

Paths reference_paths(int node_count, const std::vector<Arc>& arcs, int from, int to) {
    std::vector<std::vector<int>> succ(static_cast<std::size_t>(node_count));
    for (const Arc& a : arcs) succ[a.from].push_back(a.to);
    Paths out;
    Path path;
    enumerate(succ, from, to, path, out);
    return out;
}

}  // namespace

TEST_CASE("simple paths come depth-first along edge creation order", "[all_paths]") {
    struct Row {
        const char* name;
        std::vector<Arc> arcs;
        Paths expected;
    };
    const Row rows[] = {
        {"five-node graph as built", five_node_arcs,
         {{A, B, C, D, E}, {A, B, C, E}, {A, B, D, E}, {A, C, D, E}, {A, C, E}}},
        // Same edges, but a→c is created before a→b: the order follows creation, not node ids.
        {"five-node graph with a→c first",
         {{A, C}, {A, B}, {B, C}, {B, D}, {C, D}, {D, E}, {C, E}},
         {{A, C, D, E}, {A, C, E}, {A, B, C, D, E}, {A, B, C, E}, {A, B, D, E}}},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        CHECK(make_graph(5, row.arcs).all_paths(A, E) == row.expected);
    }
}

TEST_CASE("cycles and self-loops are skipped while parallel edges repeat a path", "[all_paths]") {
    struct Row {
        const char* name;
        int node_count;
        std::vector<Arc> arcs;
        int from;
        int to;
        Paths expected;
    };
    const Row rows[] = {
        {"single edge, along it", 2, {{A, B}}, A, B, {{A, B}}},
        {"single edge, against it", 2, {{A, B}}, B, A, {}},
        {"diamond", 4, {{A, B}, {A, C}, {B, D}, {C, D}}, A, D, {{A, B, D}, {A, C, D}}},
        {"two parallel edges", 2, {{A, B}, {A, B}}, A, B, {{A, B}, {A, B}}},
        {"two pairs of parallel edges in a row", 3, {{A, B}, {B, C}, {A, B}, {B, C}}, A, C,
         {{A, B, C}, {A, B, C}, {A, B, C}, {A, B, C}}},
        {"a cycle back to the start", 3, {{A, B}, {B, A}, {B, C}}, A, C, {{A, B, C}}},
        {"a self-loop on the start", 2, {{A, A}, {A, B}}, A, B, {{A, B}}},
        {"a self-loop on an inner node", 3, {{A, B}, {B, B}, {B, C}}, A, C, {{A, B, C}}},
        // b is blocked by the path on the first branch but must be free again on the second.
        {"a node left on one branch is usable on the next", 4,
         {{A, B}, {B, C}, {C, B}, {C, D}, {A, C}}, A, D, {{A, B, C, D}, {A, C, D}}},
        // The target itself sits on a cycle: leaving it and coming back must not add a path.
        {"a cycle through the target", 3, {{A, B}, {B, C}, {C, B}}, A, B, {{A, B}}},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        CHECK(make_graph(row.node_count, row.arcs).all_paths(row.from, row.to) == row.expected);
    }
}

TEST_CASE("a start equal to the target is the one path, an absent or unreachable target gives none",
          "[all_paths]") {
    // a→a, a→b, b→a, b→c; d has no edges at all.
    const auto g = make_graph(4, {{A, A}, {A, B}, {B, A}, {B, C}});
    struct Row {
        const char* name;
        int from;
        int to;
        Paths expected;
    };
    const Row rows[] = {
        {"start with a self-loop", A, A, {{A}}},
        {"start on a cycle", B, B, {{B}}},
        {"isolated node", D, D, {{D}}},
        {"target cannot be reached", C, A, {}},
        {"target cannot be reached from an isolated start", D, A, {}},
        {"target id past the last node", A, 4, {}},
        {"negative target id", A, -1, {}},
    };
    for (const Row& row : rows) {
        INFO(row.name);
        CHECK(g.all_paths(row.from, row.to) == row.expected);
    }
}

TEST_CASE("a start node the graph lacks throws NodeNotFound carrying it", "[all_paths]") {
    const auto g = make_graph(2, {{A, B}});
    const Graph<int, std::string> empty;
    struct Row {
        const Graph<int, std::string>* graph;
        int from;
        int to;
    };
    const Row rows[] = {
        {&g, -1, A},
        {&g, 2, B},
        {&g, 2, 2},  // equal to the target, still absent
        {&g, -1, -1},
        {&empty, 0, 0},
    };
    for (const Row& row : rows) {
        CAPTURE(row.from, row.to);
        int carried = -12345;
        try {
            (void)row.graph->all_paths(row.from, row.to);
        } catch (const NodeNotFound& e) {
            carried = e.id;
        }
        CHECK(carried == row.from);
    }
}

TEST_CASE("a path through 200000 nodes does not exhaust the call stack", "[all_paths]") {
    constexpr int length = 200000;
    Graph<int, int> chain;
    for (int i = 0; i < length; ++i) chain.add_node(i);
    for (int i = 0; i + 1 < length; ++i) chain.add_edge(i, i, i + 1);

    const Paths paths = chain.all_paths(0, length - 1);
    REQUIRE(paths.size() == 1);
    const Path& path = paths.front();
    REQUIRE(path.size() == static_cast<std::size_t>(length));
    std::size_t first_wrong = 0;
    while (first_wrong < path.size() && path[first_wrong] == static_cast<int>(first_wrong)) ++first_wrong;
    CHECK(first_wrong == path.size());

    // Against the edges, the whole chain is still searched from the last node and nothing found.
    CHECK(chain.all_paths(length - 1, 0).empty());
}

TEST_CASE("paths and their order match a recursive enumeration on random multigraphs", "[all_paths]") {
    constexpr int node_count = 7;
    constexpr int edge_count = 16;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        // Raw engine output is fixed by the standard, so every run builds the same graphs;
        // self-loops and parallel edges come up on their own.
        std::mt19937 gen(seed);
        std::vector<Arc> arcs;
        for (int i = 0; i < edge_count; ++i) {
            const int from = static_cast<int>(gen() % node_count);
            const int to = static_cast<int>(gen() % node_count);
            arcs.push_back({from, to});
        }
        const auto g = make_graph(node_count, arcs);
        for (int from = 0; from < node_count; ++from) {
            for (int to = 0; to < node_count; ++to) {
                CAPTURE(seed, from, to);
                CHECK(g.all_paths(from, to) == reference_paths(node_count, arcs, from, to));
            }
        }
    }
}
