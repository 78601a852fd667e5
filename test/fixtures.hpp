#pragma once

// Graphs and helpers that several of the container's tests share.

#include <catch2/catch_test_macros.hpp>

#include <string>
#include <type_traits>
#include <vector>

#include "edge_data.hpp"
#include "graph_t.hpp"
#include "route_length.hpp"

using Ids = std::vector<int>;
using Route = EdgeData<RouteLength>;

inline Route route(const std::string& text, double length) {
    Route r;
    r.set_string(text);
    r.set_length(length);
    return r;
}

template <typename NodeType, typename EdgeType = NodeType>
struct Diamond {
    Graph<NodeType, EdgeType> g;
    int a = 0, b = 0, c = 0, d = 0;
};

// Nodes A, B, C, D (ids 0 to 3), then a->b "msg-ab", a->c "msg-ac", b->d "msg-bd", c->d "msg-cd"
// (edge ids 0 to 3). Payloads are built from their text; Route edges get the lengths 1 to 4.
template <typename NodeType, typename EdgeType = NodeType>
Diamond<NodeType, EdgeType> make_diamond() {
    const auto edge = [](const char* text, double length) {
        if constexpr (std::is_same_v<EdgeType, Route>) {
            return route(text, length);
        } else {
            (void)length;
            return EdgeType(text);
        }
    };
    Diamond<NodeType, EdgeType> f;
    f.a = f.g.add_node(NodeType("A"));
    f.b = f.g.add_node(NodeType("B"));
    f.c = f.g.add_node(NodeType("C"));
    f.d = f.g.add_node(NodeType("D"));
    f.g.add_edge(edge("msg-ab", 1.0), f.a, f.b);
    f.g.add_edge(edge("msg-ac", 2.0), f.a, f.c);
    f.g.add_edge(edge("msg-bd", 3.0), f.b, f.d);
    f.g.add_edge(edge("msg-cd", 4.0), f.c, f.d);
    return f;
}

// The id carried by the NodeNotFound or EdgeNotFound that `call` throws.
template <typename NotFound, typename Call>
int carried_id(Call&& call) {
    try {
        call();
    } catch (const NotFound& e) {
        return e.id;
    }
    FAIL("the expected exception was not thrown");
    return 0;
}
