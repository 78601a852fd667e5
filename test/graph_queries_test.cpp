/*
 * Checks what a graph answers about its contents: neighbour lists, edge lookup, payload lookup and
 * the exceptions for absent ids. Each test builds its own small graph, and Catch2 reruns a test
 * body from the top for every generated row and every section, so no change carries over between
 * runs. Expected values are mostly literal ids, which hold because nodes and edges are numbered
 * separately from 0 in the order they are added.
 */
#include <catch2/catch_template_test_macros.hpp>
#include <catch2/catch_test_macros.hpp>
#include <catch2/generators/catch_generators.hpp>

#include <climits>
#include <exception>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "fixtures.hpp"
#include "graph_t.hpp"

namespace {

using StringGraph = Graph<std::string, std::string>;

// Edges added out of node order, with parallel edges and a self-loop, so that a sorted, grouped or
// de-duplicated list differs from the right one:
// 0 a->c, 1 c->d, 2 a->b, 3 b->d, 4 a->c, 5 c->d, 6 d->d.
Diamond<std::string> make_tangle() {
    // The call order below fixes nodes a to d as 0 to 3 and the edges as 0 to 6. Reordering calls
    // or adding edges changes the expected tables in the tests that use this graph.
    Diamond<std::string> f;
    f.a = f.g.add_node("A");
    f.b = f.g.add_node("B");
    f.c = f.g.add_node("C");
    f.d = f.g.add_node("D");
    f.g.add_edge("ac", f.a, f.c);
    f.g.add_edge("cd", f.c, f.d);
    f.g.add_edge("ab", f.a, f.b);
    f.g.add_edge("bd", f.b, f.d);
    f.g.add_edge("ac again", f.a, f.c);
    f.g.add_edge("cd again", f.c, f.d);
    f.g.add_edge("dd", f.d, f.d);
    return f;
}

}  // namespace

TEST_CASE("successors keep edge order and predecessors ascending edge id, repeats and loops included") {
    const auto f = make_tangle();
    // Each row follows from the edge list. Edges 1, 3, 5 and 6 end at d and start at c, b, c and
    // d, so d's predecessors are {c, b, c, d}; edges 0, 2 and 4 leave a for c, b and c.
    const struct {
        int node;
        Ids successors, predecessors;
    } expected[] = {
        {f.a, {f.c, f.b, f.c}, {}},
        {f.b, {f.d}, {f.a}},
        {f.c, {f.d, f.d}, {f.a, f.a}},
        {f.d, {f.d}, {f.c, f.b, f.c, f.d}},
    };
    for (const auto& row : expected) {
        // A plain loop does not report its position, so the node is captured to tell which row
        // failed.
        CAPTURE(row.node);
        REQUIRE(f.g.get_successors(row.node) == row.successors);
        REQUIRE(f.g.get_predecessors(row.node) == row.predecessors);
    }
}

TEST_CASE("find_edge answers the lowest edge id in that direction, else -1") {
    const auto f = make_tangle();
    // Node ids: a 0, b 1, c 2, d 3.
    const auto [source, dest, expected] = GENERATE(table<int, int, int>({
        {0, 2, 0},  // a->c: the lower of two parallel edges
        {2, 3, 1},  // c->d: likewise
        {0, 1, 2},
        {3, 3, 6},  // self-loop
        {2, 0, -1},  // c->a: only a->c exists
        {3, 1, -1},
        {0, 3, -1},  // reachable, but not by one edge
        {1, 1, -1},
        {-1, 0, -1},
        {0, -1, -1},
        {4, 0, -1},
        {0, 4, -1},
        {INT_MIN, INT_MAX, -1},
        {INT_MAX, 3, -1},
    }));
    CAPTURE(source, dest);
    REQUIRE(f.g.find_edge(source, dest) == expected);
    // Even id 0 is absent from an empty graph, and the answer is still -1 rather than an
    // exception.
    REQUIRE(StringGraph{}.find_edge(0, 0) == -1);
}

TEST_CASE("looking up an absent id throws the matching exception carrying that id") {
    // The two generators combine, so each of the four lookups meets each of the seven rows, 28
    // runs in all.
    const std::string lookup =
        GENERATE(as<std::string>{}, "node data", "edge data", "successors", "predecessors");
    const auto row = GENERATE(table<bool, int>({
        {true, 0},
        {true, -1},
        {false, -1},
        {false, 4},
        {false, 1000},
        {false, INT_MIN},
        {false, INT_MAX},
    }));
    // Unpacked with std::get because the lambdas below capture id, and C++17 does not let a lambda
    // capture a structured binding.
    const bool empty = std::get<0>(row);
    const int id = std::get<1>(row);
    CAPTURE(lookup, empty, id);
    // The diamond has nodes 0 to 3 and edges 0 to 3, so id 4 is the first one past the end for
    // both kinds.
    const StringGraph g = empty ? StringGraph{} : make_diamond<std::string>().g;

    if (lookup == "edge data") {
        REQUIRE(carried_id<EdgeNotFound>([&] { g.get_edge_data(id); }) == id);
    } else {
        REQUIRE(carried_id<NodeNotFound>([&] {
                    if (lookup == "node data") g.get_node_data(id);
                    if (lookup == "successors") g.get_successors(id);
                    if (lookup == "predecessors") g.get_predecessors(id);
                }) == id);
    }
}

// No trait says "has no base class": a std::exception base or any virtual member makes the type
// polymorphic with a non-trivial destructor, and a base or member with data shows in the size. An empty
// base without virtual members passes unnoticed.
TEMPLATE_TEST_CASE("the not-found exceptions are plain objects that carry an int id and nothing else", "",
                   NodeNotFound, EdgeNotFound) {
    STATIC_REQUIRE_FALSE(std::is_polymorphic_v<TestType>);
    STATIC_REQUIRE_FALSE(std::is_base_of_v<std::exception, TestType>);
    STATIC_REQUIRE(std::is_trivially_destructible_v<TestType>);
    STATIC_REQUIRE(std::is_nothrow_copy_constructible_v<TestType>);
    STATIC_REQUIRE(sizeof(TestType) == sizeof(int));
    // decltype on the member name gives its declared type, so a const int or a reference would
    // fail here.
    STATIC_REQUIRE(std::is_same_v<decltype(TestType::id), int>);
    STATIC_REQUIRE(std::is_constructible_v<TestType, int>);
}

TEST_CASE("node ids and edge ids are looked up in their own tables") {
    // Nodes and edges both use ids 0 to 3 here, so only the payloads show which table answered.
    // Each section then adds one item, making id 4 exist in one table and not in the other.
    auto f = make_diamond<std::string>();
    REQUIRE(*f.g.get_node_data(0) == "A");
    REQUIRE(*f.g.get_edge_data(0) == "msg-ab");

    SECTION("more nodes than edges") {
        const int e = f.g.add_node("E");
        REQUIRE(*f.g.get_node_data(e) == "E");
        REQUIRE(f.g.get_successors(e).empty());
        REQUIRE(f.g.get_predecessors(e).empty());
        REQUIRE(carried_id<EdgeNotFound>([&] { f.g.get_edge_data(e); }) == e);
    }
    SECTION("more edges than nodes") {
        const int da = f.g.add_edge("msg-da", f.d, f.a);
        REQUIRE(*f.g.get_edge_data(da) == "msg-da");
        REQUIRE(carried_id<NodeNotFound>([&] { f.g.get_node_data(da); }) == da);
        REQUIRE(carried_id<NodeNotFound>([&] { f.g.get_successors(da); }) == da);
        REQUIRE(carried_id<NodeNotFound>([&] { f.g.get_predecessors(da); }) == da);
    }
}

TEST_CASE("a change through a payload handle shows in later lookups, also through a const graph") {
    auto f = make_diamond<std::string>();
    // A const view of the same graph, not a copy: constness covers the graph's structure but not
    // the payloads its handles point to.
    const StringGraph& g = f.g;
    *g.get_node_data(f.a) = "A changed";
    *g.get_edge_data(0) = "msg-ab changed";
    REQUIRE(*g.get_node_data(f.a) == "A changed");
    REQUIRE(*g.get_edge_data(0) == "msg-ab changed");
    // The neighbouring node and edge keep their text, so the writes reached only the payloads they
    // were aimed at.
    REQUIRE(*g.get_node_data(f.b) == "B");
    REQUIRE(*g.get_edge_data(1) == "msg-ac");
}

TEST_CASE("returned id lists are independent copies") {
    auto f = make_diamond<std::string>();
    auto successors = f.g.get_successors(f.a);
    auto predecessors = f.g.get_predecessors(f.d);
    // These edits touch the local lists only; asking the graph again must give the original
    // answers.
    successors.push_back(f.d);
    predecessors.clear();
    REQUIRE(f.g.get_successors(f.a) == Ids{f.b, f.c});
    REQUIRE(f.g.get_predecessors(f.d) == Ids{f.b, f.c});

    // A later edge reaches later answers only.
    const auto successors_before = f.g.get_successors(f.a);
    const auto predecessors_before = f.g.get_predecessors(f.d);
    f.g.add_edge("msg-ad", f.a, f.d);
    REQUIRE(successors_before == Ids{f.b, f.c});
    REQUIRE(predecessors_before == Ids{f.b, f.c});
    REQUIRE(f.g.get_successors(f.a) == Ids{f.b, f.c, f.d});
    // The new edge has id 4, after 2 (b->d) and 3 (c->d), so a comes last although its node id is
    // the lowest.
    REQUIRE(f.g.get_predecessors(f.d) == Ids{f.b, f.c, f.a});
}
