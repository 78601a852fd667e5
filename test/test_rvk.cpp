/*
 * Exercises the directed graph template on small hand-built graphs, first with plain strings on
 * the edges and then with EdgeData<RouteLength> objects. Each scenario adds nodes, keeps the
 * integer indexes that come back, and uses them for edges, data lookups and neighbour queries. The
 * checks cover stored data, neighbour order, path enumeration, shortest paths and the independence
 * of copies. Catch2 runs a scenario again from its top for each WHEN leaf, so every leaf starts
 * with a newly built graph and no state passes between them.
 */
#include <catch2/catch_test_macros.hpp>

#include <string>
#include <vector>

#include "edge_data.hpp"
#include "graph_t.hpp"
#include "route_length.hpp"

SCENARIO("Graph properties", "[graph t]") {
    GIVEN("A graph with some items") {
        Graph<std::string, std::string> g;
        int a = g.add_node("A");
        int b = g.add_node("B");
        int c = g.add_node("C");
        int d = g.add_node("D");
        // The payload comes first, then the source and the target. The order of these calls
        // matters below: it fixes the edge indexes and the expected order of neighbours.
        int ab = g.add_edge("msg-ab", a, b);
        int ac = g.add_edge("msg-ac", a, c);
        int bd = g.add_edge("msg-bd", b, d);
        int cd = g.add_edge("msg-cd", c, d);

        // The lookup result is dereferenced without a check, so the index must be one that this
        // graph returned.
        REQUIRE(*g.get_node_data(a) == "A");
        REQUIRE(*g.get_node_data(b) == "B");
        REQUIRE(*g.get_node_data(c) == "C");
        REQUIRE(*g.get_node_data(d) == "D");
        // Edge indexes start at 0 and grow in insertion order, so swapping the first two add_edge
        // calls would break these two checks.
        REQUIRE(ab == 0);
        REQUIRE(ac == 1);
        REQUIRE(*g.get_edge_data(ab) == "msg-ab");
        REQUIRE(*g.get_edge_data(ac) == "msg-ac");
        REQUIRE(*g.get_edge_data(cd) == "msg-cd");
        REQUIRE(*g.get_edge_data(bd) == "msg-bd");

        // Vector equality compares order as well as content. The edge to b was added before the
        // edge to c, so {c, b} would fail here.
        std::vector<int> succ_a{b, c};
        REQUIRE(g.get_successors(a) == succ_a);
        std::vector<int> succ_b{d};
        REQUIRE(g.get_successors(b) == succ_b);
        // Predecessors follow the same order: the edge from b into d was added before the one from
        // c.
        std::vector<int> prec_d{b, c};
        REQUIRE(g.get_predecessors(d) == prec_d);

        WHEN("Copying the graph") {
            Graph<std::string, std::string> g1(g);
            THEN("We obtain the same graph, with the same indexes") {
                // Both d and prec_d come from the original graph, so this passes only if the copy
                // keeps the node numbering and the order of incoming edges.
                REQUIRE(g1.get_predecessors(d) == prec_d);
            }
        }
        WHEN("Changing the copy") {
            Graph<std::string, std::string> g2(g);
            g2.add_edge("msg-bc", b, c);
            THEN("The original is not changed") {
                // Before the copy, b leads only to d. The new edge to c must raise the count to 2
                // in g2 and leave it at 1 in g; adjacency storage shared by the two would give 2
                // in both.
                REQUIRE(g.get_successors(b).size() == 1);
                REQUIRE(g2.get_successors(b).size() == 2);
            }
        }
    }
}

SCENARIO("Computing paths", "[graph t]") {
    GIVEN("A graph with some elements and no loops") {
        Graph<std::string, std::string> g;
        int a = g.add_node("A");
        int b = g.add_node("B");
        int c = g.add_node("C");
        int d = g.add_node("D");
        int e = g.add_node("E");
        g.add_edge("ab", a, b);
        g.add_edge("ac", a, c);
        g.add_edge("bc", b, c);
        g.add_edge("bd", b, d);
        g.add_edge("cd", c, d);
        g.add_edge("de", d, e);
        g.add_edge("ce", c, e);

        WHEN("Computing all paths") {
            // The five routes are a-b-c-d-e, a-b-c-e, a-b-d-e, a-c-d-e and a-c-e. Only their
            // number is checked, so the order in which they are returned is free. Adding or
            // removing an edge above changes this count.
            std::vector<std::vector<int>> paths = g.all_paths(a, e);
            REQUIRE(paths.size() == 5);
        }
    }
}

SCENARIO("Shortest paths", "[graph t]") {
    GIVEN("A graph with some elements and no loops") {
        Graph<std::string, std::string> g;
        int a = g.add_node("A");
        int b = g.add_node("B");
        int c = g.add_node("C");
        int d = g.add_node("D");
        int e = g.add_node("E");
        g.add_edge("ab", a, b);
        g.add_edge("ac", a, c);
        g.add_edge("bc", b, c);
        g.add_edge("bd", b, d);
        g.add_edge("cd", c, d);
        g.add_edge("de", d, e);
        g.add_edge("ce", c, e);

        WHEN("Computing all paths") {
            // Takes the edge payload and gives every edge the length 1.0, so the shortest path is
            // the one with the fewest edges.
            auto edgeLength = [](std::string) { return 1.0; };
            std::vector<std::vector<int>> paths = g.all_paths(a, e);
            REQUIRE(paths.size() == 5);
            // The sizes count nodes, both ends included: one edge from a to b gives 2.
            REQUIRE(g.shortest_path(a,b,edgeLength).size() == 2);
            // Two routes tie here, a-b-d and a-c-d, each with two edges and three nodes. Checking
            // the size rather than the nodes accepts either one.
            REQUIRE(g.shortest_path(a,d,edgeLength).size() == 3);
            // Only a-c-e reaches e in two edges; the other routes need three or four.
            REQUIRE(g.shortest_path(a,e,edgeLength).size() == 3);
        }
    }
}

SCENARIO("Decorators", "[graph t]") {
    GIVEN("A graph with some items") {
        // The edge payload is now a class object instead of a string, while the shape of the graph
        // and the expected indexes stay as in the first scenario.
        Graph<std::string, EdgeData<RouteLength>> g;
        int a = g.add_node("A");
        int b = g.add_node("B");
        int c = g.add_node("C");
        int d = g.add_node("D");
        EdgeData<RouteLength> _ab, _ac, _bd, _cd;
        _ab.set_string("msg-ab");
        _ac.set_string("msg-ac");
        _bd.set_string("msg-bd");
        _cd.set_string("msg-cd");
        // The payloads are filled in completely before add_edge receives them.
        _ab.set_length(1.0);
        _ac.set_length(2.0);
        _bd.set_length(3.0);
        _cd.set_length(4.0);
        int ab = g.add_edge(_ab, a, b);
        int ac = g.add_edge(_ac, a, c);
        int bd = g.add_edge(_bd, b, d);
        int cd = g.add_edge(_cd, c, d);

        REQUIRE(*g.get_node_data(a) == "A");
        REQUIRE(*g.get_node_data(b) == "B");
        REQUIRE(*g.get_node_data(c) == "C");
        REQUIRE(*g.get_node_data(d) == "D");
        REQUIRE(ab == 0);
        REQUIRE(ac == 1);

        // Copy-constructs local objects from the stored payloads, so the string checks that follow
        // cover both storage in the graph and the copy constructor of EdgeData.
        EdgeData<RouteLength> __ab(*g.get_edge_data(ab));
        EdgeData<RouteLength> __ac(*g.get_edge_data(ac));
        EdgeData<RouteLength> __cd(*g.get_edge_data(cd));
        EdgeData<RouteLength> __bd(*g.get_edge_data(bd));
        REQUIRE(__ab.get_string() == "msg-ab");
        REQUIRE(__ac.get_string() == "msg-ac");
        REQUIRE(__cd.get_string() == "msg-cd");
        REQUIRE(__bd.get_string() == "msg-bd");

        std::vector<int> succ_a{b, c};
        REQUIRE(g.get_successors(a) == succ_a);
        std::vector<int> succ_b{d};
        REQUIRE(g.get_successors(b) == succ_b);
        std::vector<int> prec_d{b, c};
        REQUIRE(g.get_predecessors(d) == prec_d);

        WHEN("Copying the graph") {
            Graph<std::string, EdgeData<RouteLength>> g1(g);
            THEN("We obtain the same graph, with the same indexes") {
                REQUIRE(g1.get_predecessors(d) == prec_d);
            }
        }
        WHEN("Changing the copy") {
            Graph<std::string, EdgeData<RouteLength>> g2(g);
            EdgeData<RouteLength> _bc;
            _bc.set_string("msg-bc");
            _bc.set_length(5.0);
            // The edge goes into g2 only, using b and c as numbered by g, which relies on the copy
            // keeping the indexes.
            g2.add_edge(_bc, b, c);
            THEN("The original is not changed") {
                REQUIRE(g.get_successors(b).size() == 1);
                REQUIRE(g2.get_successors(b).size() == 2);
            }
        }
    }
}

SCENARIO("Deep copy", "[graph t]") {
    GIVEN("A graph with some items") {
        // Builds the same four-node graph with object payloads as the previous scenario, so a
        // change to the expected indexes or neighbour order has to be made in both.
        Graph<std::string, EdgeData<RouteLength>> g;
        int a = g.add_node("A");
        int b = g.add_node("B");
        int c = g.add_node("C");
        int d = g.add_node("D");
        EdgeData<RouteLength> _ab, _ac, _bd, _cd;
        _ab.set_string("msg-ab");
        _ac.set_string("msg-ac");
        _bd.set_string("msg-bd");
        _cd.set_string("msg-cd");
        _ab.set_length(1.0);
        _ac.set_length(2.0);
        _bd.set_length(3.0);
        _cd.set_length(4.0);
        int ab = g.add_edge(_ab, a, b);
        int ac = g.add_edge(_ac, a, c);
        int bd = g.add_edge(_bd, b, d);
        int cd = g.add_edge(_cd, c, d);

        REQUIRE(*g.get_node_data(a) == "A");
        REQUIRE(*g.get_node_data(b) == "B");
        REQUIRE(*g.get_node_data(c) == "C");
        REQUIRE(*g.get_node_data(d) == "D");
        REQUIRE(ab == 0);
        REQUIRE(ac == 1);

        EdgeData<RouteLength> __ab(*g.get_edge_data(ab));
        EdgeData<RouteLength> __ac(*g.get_edge_data(ac));
        EdgeData<RouteLength> __cd(*g.get_edge_data(cd));
        EdgeData<RouteLength> __bd(*g.get_edge_data(bd));
        REQUIRE(__ab.get_string() == "msg-ab");
        REQUIRE(__ac.get_string() == "msg-ac");
        REQUIRE(__cd.get_string() == "msg-cd");
        REQUIRE(__bd.get_string() == "msg-bd");

        std::vector<int> succ_a{b, c};
        REQUIRE(g.get_successors(a) == succ_a);
        std::vector<int> succ_b{d};
        REQUIRE(g.get_successors(b) == succ_b);
        std::vector<int> prec_d{b, c};
        REQUIRE(g.get_predecessors(d) == prec_d);

        WHEN("Copying the graph") {
            Graph<std::string, EdgeData<RouteLength>> g1(g);
            THEN("We obtain the same graph, with the same indexes") {
                // Comparing whole vectors checks the node indexes themselves, not just how many
                // predecessors were copied.
                REQUIRE(g1.get_predecessors(d) == prec_d);
            }
        }
        WHEN("Changing the copy") {
            Graph<std::string, EdgeData<RouteLength>> g2(g);
            EdgeData<RouteLength> _bc;
            _bc.set_string("msg-bc");
            _bc.set_length(5.0);
            g2.add_edge(_bc, b, c);
            THEN("The original is not changed") {
                // Reading g after g2 has changed is what shows the separation: g still has b to d
                // alone, while g2 has b to d and b to c.
                REQUIRE(g.get_successors(b).size() == 1);
                REQUIRE(g2.get_successors(b).size() == 2);
            }
        }
    }
}
