/*
 * Checks what a graph shares with its copy and what each keeps for itself. Payload objects are
 * shared, so a write through one graph's handle shows in the other, while the node and edge
 * tables, neighbour lists and id counters are separate. Most cases start from the four-node,
 * four-edge diamond, copy, assign or move it, then grow one side and look at both. Because each
 * side counts its own ids, the same id can name different payloads in the two graphs.
 */
#include <catch2/catch_test_macros.hpp>
#include <catch2/generators/catch_generators.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fixtures.hpp"
#include "graph_t.hpp"
#include "graph_test_access.hpp"

namespace {

using RouteGraph = Graph<std::string, Route>;

// Same answers for nodes and edges 0 .. count - 1, and the same payload objects behind them.
void require_same_graph(const RouteGraph& x, const RouteGraph& y, int count) {
    // One count serves nodes and edges alike, so both graphs must hold at least that many of each:
    // get_edge_data throws EdgeNotFound for an absent id. The diamond fits with four of each.
    for (int id = 0; id < count; ++id) {
        CAPTURE(id);
        // This compares the handles, not the payloads they lead to; equal text in two separate
        // objects would not pass.
        REQUIRE(x.get_node_data(id) == y.get_node_data(id));
        REQUIRE(x.get_edge_data(id) == y.get_edge_data(id));
        REQUIRE(x.get_successors(id) == y.get_successors(id));
        REQUIRE(x.get_predecessors(id) == y.get_predecessors(id));
        for (int dest = 0; dest < count; ++dest) REQUIRE(x.find_edge(id, dest) == y.find_edge(id, dest));
    }
    // Only x is tested for a surplus node, so callers pass the copy or the assigned graph first.
    REQUIRE_FALSE(x.node_exist(count));
}

}  // namespace

TEST_CASE("a copy answers like its source and shares its payload objects") {
    const auto f = make_diamond<std::string, Route>();
    const RouteGraph copy(f.g);
    require_same_graph(copy, f.g, 4);
    REQUIRE(copy.get_predecessors(f.d) == Ids{f.b, f.c});

    // The copy is const, yet its payload can be written through the handle, and the source sees
    // the new length because both lead to one object.
    copy.get_edge_data(0)->set_length(9.5);
    REQUIRE(f.g.get_edge_data(0)->get_length() == 9.5);
}

TEST_CASE("a copy and its source grow apart, each from the same next ids") {
    const bool grow_copy = GENERATE(true, false);
    CAPTURE(grow_copy);
    auto f = make_diamond<std::string, Route>();
    RouteGraph copy(f.g);
    // References let one body test both directions; whichever graph is not grown must keep the
    // diamond's answers.
    RouteGraph& grown = grow_copy ? copy : f.g;
    RouteGraph& other = grow_copy ? f.g : copy;

    // The diamond uses ids 0 to 3 for nodes and again for edges, so the next of either kind is 4.
    REQUIRE(grown.add_edge(route("msg-bc", 5.0), f.b, f.c) == 4);
    REQUIRE(grown.add_node("E") == 4);
    // Neighbours follow edge creation: b->d is edge 2 and b->c is edge 4, hence d before c.
    REQUIRE(grown.get_successors(f.b) == Ids{f.d, f.c});
    REQUIRE(grown.get_predecessors(f.c) == Ids{f.a, f.b});

    REQUIRE(other.get_successors(f.b) == Ids{f.d});
    REQUIRE(other.get_predecessors(f.c) == Ids{f.a});
    REQUIRE(other.find_edge(f.b, f.c) == -1);
    REQUIRE_FALSE(other.node_exist(4));
    REQUIRE(carried_id<EdgeNotFound>([&] { other.get_edge_data(4); }) == 4);

    // Both counters of the other graph stayed where the copy left them.
    REQUIRE(other.add_edge(route("msg-da", 6.0), f.d, f.a) == 4);
    REQUIRE(other.add_node("F") == 4);
    // Edge 4 now exists in both graphs with different payloads, since sharing covers only what
    // existed when the copy was made.
    REQUIRE(other.get_edge_data(4)->get_string() == "msg-da");
    REQUIRE(grown.get_edge_data(4)->get_string() == "msg-bc");
    REQUIRE(*other.get_node_data(4) == "F");
    REQUIRE(*grown.get_node_data(4) == "E");
    REQUIRE(other.get_successors(f.d) == Ids{f.a});
    REQUIRE(grown.get_successors(f.d).empty());
}

// The two generators combine into four runs: construction or assignment, each with either side
// grown first.
TEST_CASE("a copy of an empty graph is empty, and it and its source each hand out ids from 0") {
    const bool by_assignment = GENERATE(false, true);
    const bool grow_copy = GENERATE(true, false);
    CAPTURE(by_assignment, grow_copy);
    RouteGraph source;
    std::optional<RouteGraph> copy;
    if (by_assignment) {
        // Assignment has to bring the target's counters back to 0 as well.
        copy.emplace();
        copy->add_node("old");
        // A self-loop on node 0 leaves a node, an edge and entries in both neighbour lists for the
        // assignment to clear.
        copy->add_edge(route("old", 1.0), 0, 0);
        *copy = source;
    } else {
        copy.emplace(source);
    }
    RouteGraph& grown = grow_copy ? *copy : source;
    RouteGraph& other = grow_copy ? source : *copy;

    REQUIRE_FALSE(copy->node_exist(0));
    REQUIRE(carried_id<NodeNotFound>([&] { copy->get_successors(0); }) == 0);
    REQUIRE(carried_id<EdgeNotFound>([&] { copy->get_edge_data(0); }) == 0);
    REQUIRE(copy->find_edge(0, 0) == -1);

    REQUIRE(grown.add_node("A") == 0);
    REQUIRE(grown.add_node("B") == 1);
    REQUIRE(grown.add_edge(route("msg-ab", 1.0), 0, 1) == 0);
    REQUIRE(grown.get_successors(0) == Ids{1});
    REQUIRE(grown.get_predecessors(1) == Ids{0});

    REQUIRE_FALSE(other.node_exist(0));
    REQUIRE(carried_id<EdgeNotFound>([&] { other.get_edge_data(0); }) == 0);
    // The grown graph has already handed out nodes 0 and 1 and edge 0, yet this one still begins
    // at 0 for both.
    REQUIRE(other.add_node("X") == 0);
    REQUIRE(other.add_edge(route("msg-xx", 1.0), 0, 0) == 0);
    REQUIRE(other.get_successors(0) == Ids{0});
    REQUIRE(*other.get_node_data(0) == "X");
    REQUIRE(*grown.get_node_data(0) == "A");
}

TEST_CASE("a copy keeps empty lists, parallel edges and self-loops in order") {
    RouteGraph g;
    const int x = g.add_node("X");
    const int y = g.add_node("Y");
    const int z = g.add_node("Z");
    g.add_edge(route("xy", 1.0), x, y);
    g.add_edge(route("xy again", 1.0), x, y);
    g.add_edge(route("xx", 1.0), x, x);

    const RouteGraph copy(g);
    // Edges 0 and 1 both run x->y and edge 2 is x->x, so y is listed twice, and x appears among
    // its own successors and predecessors.
    REQUIRE(copy.get_successors(x) == Ids{y, y, x});
    REQUIRE(copy.get_predecessors(x) == Ids{x});
    REQUIRE(copy.get_predecessors(y) == Ids{x, x});
    REQUIRE(copy.get_successors(z).empty());
    REQUIRE(copy.get_predecessors(z).empty());
    // Of the two parallel edges, 0 and 1, the lookup gives the one created first.
    REQUIRE(copy.find_edge(x, y) == 0);
    REQUIRE(copy.find_edge(x, x) == 2);
}

TEST_CASE("either of a graph and its copy may end first") {
    const bool source_ends_first = GENERATE(true, false);
    CAPTURE(source_ends_first);
    // Holding both graphs by unique_ptr lets the test destroy either one at a chosen moment while
    // the other lives on.
    auto source = std::make_unique<RouteGraph>(make_diamond<std::string, Route>().g);
    auto copy = std::make_unique<RouteGraph>(*source);
    // shape also checks that the copy's records point into its own tables.
    REQUIRE(GraphTestAccess::adjacency(*copy) == GraphTestAccess::adjacency(*source));
    // Kept as a string, so it stays valid for comparison after the graph it describes is gone.
    const std::string before = GraphTestAccess::shape(*source);
    REQUIRE(GraphTestAccess::shape(*copy) == before);
    (source_ends_first ? source : copy).reset();
    RouteGraph& survivor = source_ends_first ? *copy : *source;

    // Shared payloads must outlive the destroyed graph. The search further down depends on their
    // lengths: 0-1-3 costs 1 + 3 = 4 and beats 0-2-3 at 2 + 4 = 6.
    REQUIRE(*survivor.get_node_data(0) == "A");
    REQUIRE(survivor.get_edge_data(0)->get_string() == "msg-ab");
    REQUIRE(survivor.get_predecessors(3) == Ids{1, 2});
    // Reads every edge payload through the survivor's own records.
    REQUIRE(survivor.shortest_path(0, 3, [](const Route& r) { return r.get_length(); }) == Ids{0, 1, 3});
    // Reads every list and record left, and then writes through those an insertion touches: one still
    // in the graph that ended would be freed memory.
    REQUIRE(GraphTestAccess::shape(survivor) == before);
    // Node 3 had no successors and node 0 no predecessors, so this edge puts the first entry in
    // two empty lists.
    REQUIRE(survivor.add_edge(route("msg-da", 1.0), 3, 0) == 4);
    REQUIRE(survivor.add_node("E") == 4);
    REQUIRE(survivor.get_successors(3) == Ids{0});
    REQUIRE(survivor.get_predecessors(0) == Ids{3});
    GraphTestAccess::check_indexes(survivor);
}

TEST_CASE("a moved-from graph is empty and starts its ids at 0 again") {
    const bool by_assignment = GENERATE(false, true);
    CAPTURE(by_assignment);
    auto f = make_diamond<std::string, Route>();
    // Taken before the move, since afterwards f.g no longer knows node a; the target must return
    // this same payload object.
    const auto payload_a = f.g.get_node_data(f.a);
    std::optional<RouteGraph> target;
    if (by_assignment) {
        target.emplace();
        target->add_node("replaced");
        *target = std::move(f.g);
    } else {
        target.emplace(std::move(f.g));
    }

    REQUIRE(target->get_node_data(f.a) == payload_a);
    REQUIRE(target->get_successors(f.a) == Ids{f.b, f.c});
    REQUIRE(target->get_predecessors(f.d) == Ids{f.b, f.c});
    REQUIRE(target->find_edge(f.c, f.d) == 3);

    RouteGraph& source = f.g;
    // The moved-from graph is used on purpose: it has to behave as an empty graph, throwing for id
    // 0 and then accepting new nodes and edges.
    REQUIRE_FALSE(source.node_exist(0));
    REQUIRE(carried_id<NodeNotFound>([&] { source.get_successors(0); }) == 0);
    REQUIRE(carried_id<EdgeNotFound>([&] { source.get_edge_data(0); }) == 0);
    REQUIRE(source.find_edge(f.a, f.b) == -1);
    REQUIRE(source.add_node("P") == 0);
    REQUIRE(source.add_node("Q") == 1);
    REQUIRE(source.add_edge(route("msg-pq", 1.0), 0, 1) == 0);
    REQUIRE(source.get_successors(0) == Ids{1});
    REQUIRE(source.get_predecessors(1) == Ids{0});

    // The source's new node 0 is "P", while the target's node 0 is still "A" and its counters
    // carry on from 4.
    REQUIRE(*target->get_node_data(0) == "A");
    REQUIRE(target->add_node("E") == 4);
    REQUIRE(target->add_edge(route("msg-be", 1.0), f.b, 4) == 4);
}

TEST_CASE("copy assignment replaces the whole target graph") {
    auto f = make_diamond<std::string, Route>();
    RouteGraph target;
    // Six nodes against the diamond's four, so nodes 4 and 5 would remain if assignment merely
    // overwrote the ids both graphs have.
    for (int i = 0; i < 6; ++i) target.add_node("old");
    target.add_edge(route("old", 1.0), 5, 5);

    target = f.g;
    require_same_graph(target, f.g, 4);
    REQUIRE_FALSE(target.node_exist(5));

    // The counters come from the source too: the node counter drops from 6 to 4 and the edge
    // counter rises from 1 to 4.
    REQUIRE(target.add_node("E") == 4);
    REQUIRE(target.add_edge(route("msg-bc", 5.0), f.b, f.c) == 4);
    REQUIRE_FALSE(f.g.node_exist(4));
    REQUIRE(f.g.get_successors(f.b) == Ids{f.d});

    // Assigning a graph to itself keeps it whole.
    RouteGraph& same = target;
    target = same;
    // Edge b->c and node 4 were added after the first assignment, so they show that
    // self-assignment lost nothing.
    REQUIRE(target.get_successors(f.b) == Ids{f.d, f.c});
    REQUIRE(*target.get_node_data(4) == "E");
}
