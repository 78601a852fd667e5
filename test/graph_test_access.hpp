#pragma once

// The container's tests' way into a graph: the id counters, which no public operation can bring near
// int's maximum, and the tables that no query reads.

#include <catch2/catch_test_macros.hpp>

#include <climits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "graph_t.hpp"

struct GraphTestAccess {
    template <typename G>
    static void set_next_node_id(G& g, int id) {
        g.next_node_id = id;
    }
    template <typename G>
    static void set_next_edge_id(G& g, int id) {
        g.next_edge_id = id;
    }
    template <typename G>
    static int next_node_id(const G& g) {
        return g.next_node_id;
    }
    template <typename G>
    static const auto& adjacency(const G& g) {
        return g.adjacency;
    }

    // What no query shows: each node's list in the adjacency table holds its successors, each node's
    // record points at that list, and the edge index finds exactly the edges of the table, each through
    // its record in this graph with its own payload.
    template <typename G>
    static void check_indexes(const G& g) {
        for (const auto& node : g.nodes) {
            CAPTURE(node.first);
            const auto list = g.adjacency.find(node.first);
            REQUIRE(list != g.adjacency.end());
            CHECK(list->second == g.get_successors(node.first));
        }
        for (std::size_t i = 0; i < g.incidence.size(); ++i) {
            CAPTURE(i);
            CHECK(list_kind(g, i) == "own list");
        }
        for (const long long id : edge_probes(g)) {
            CAPTURE(id);
            CHECK(edge_lookup(g, id) == (g.edges.count(static_cast<int>(id)) ? "own" : "absent"));
        }
    }

    // Everything an insertion may touch: counters, table sizes, per node its successors, its adjacency
    // list and whose list its record points at, its predecessors and the first edge to every node, and
    // what the edge index finds. Walks the tables rather than the counters, so that it still works after
    // a test has moved a counter. Checks the indexes on the way.
    template <typename G>
    static std::string shape(const G& g) {
        check_indexes(g);
        std::ostringstream out;
        out << "next ids " << g.next_node_id << ' ' << g.next_edge_id << "; table sizes " << g.nodes.size()
            << ' ' << g.edges.size() << ' ' << g.adjacency.size() << ' ' << g.incidence.size();
        for (const auto& node : g.nodes) {
            const int id = node.first;
            out << "\n" << id << ": successors";
            for (int s : g.get_successors(id)) out << ' ' << s;
            out << "; adjacency";
            if (const auto list = g.adjacency.find(id); list != g.adjacency.end()) {
                for (int s : list->second) out << ' ' << s;
            }
            if (const auto i = static_cast<std::size_t>(id); i < g.incidence.size()) out << "; " << list_kind(g, i);
            out << "; predecessors";
            for (int p : g.get_predecessors(id)) out << ' ' << p;
            out << "; first edge to";
            for (const auto& other : g.nodes) out << ' ' << g.find_edge(id, other.first);
        }
        out << "\nedge index:";
        for (const long long id : edge_probes(g)) out << ' ' << id << ' ' << edge_lookup(g, id);
        return out.str();
    }

private:
    template <typename G>
    static std::string list_kind(const G& g, std::size_t i) {
        const auto list = g.adjacency.find(static_cast<int>(i));
        if (list != g.adjacency.end() && g.incidence[i].successors == &list->second) return "own list";
        return "other list";
    }

    // -1, every id up to the table's size, every id in it, and the next two ids.
    template <typename G>
    static std::set<long long> edge_probes(const G& g) {
        std::set<long long> ids{-1, g.next_edge_id, static_cast<long long>(g.next_edge_id) + 1};
        for (long long id = 0; id <= static_cast<long long>(g.edges.size()); ++id) ids.insert(id);
        for (const auto& edge : g.edges) ids.insert(edge.first);
        ids.erase(static_cast<long long>(INT_MAX) + 1);
        return ids;
    }

    template <typename G>
    static std::string edge_lookup(const G& g, long long wide_id) {
        const auto id = static_cast<int>(wide_id);
        const auto* const indexed = g.edge_record(id);
        try {
            const auto handle = g.get_edge_data(id);
            const auto record = g.edges.find(id);
            if (record == g.edges.end()) return "found, yet not in the table";
            if (indexed != &record->second) return "found through a record outside this graph's table";
            return handle == record->second.data ? "own" : "found with another edge's payload";
        } catch (const EdgeNotFound& e) {
            if (e.id != id) return "EdgeNotFound with another id";
        }
        return indexed == nullptr ? "absent" : "indexed, yet not found";
    }
};
