// Graph checked against a plain edge-list model on seeded random multigraphs with self-loops and
// parallel edges. A failure prints the seed and, for small graphs, the edge list, enough to rebuild the
// case.
#include <catch2/catch_test_macros.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <queue>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "graph_t.hpp"
#include "graph_test_access.hpp"
#include "splitmix64.hpp"

namespace {

constexpr std::uint64_t base_seed = 0x6a09e667;
constexpr int graph_count = 300;
// Each copy case checks two graphs, and the copy is the larger one.
constexpr int copy_count = 150;

// The edge's id rides along, so that the weight function can log which edge it was handed.
struct Load {
    double weight;
    int edge;
};
using TestGraph = Graph<int, Load>;

// Truncation toward zero comes first: -0.5 weighs 0, only -1 and below are negative.
int model_weight(double w, int edge) {
    const auto refuse = [edge](const char* why) {
        throw std::invalid_argument("Weight of edge " + std::to_string(edge) + " is " + why);
    };
    if (std::isnan(w)) refuse("not a number");
    if (w <= -1.0) refuse("negative");
    if (w >= 2147483648.0) refuse("beyond int");
    return static_cast<int>(w);
}

struct ModelEdge {
    int source;
    int dest;
    double weight;
};

// Every query is a linear scan of the edge list. The search is plain Dijkstra over a binary heap; it
// walks per-node out lists so that it keeps up on large graphs.
struct Model {
    std::vector<int> node_data;
    std::vector<ModelEdge> edges;
    std::vector<std::vector<int>> out_edges;  // per node, its outgoing edges' ids in creation order

    int node_count() const { return static_cast<int>(node_data.size()); }
    bool has(int id) const { return 0 <= id && id < node_count(); }

    void add_node(int payload) {
        node_data.push_back(payload);
        out_edges.emplace_back();
    }

    void add_edge(int source, int dest, double weight) {
        out_edges[static_cast<std::size_t>(source)].push_back(static_cast<int>(edges.size()));
        edges.push_back({source, dest, weight});
    }

    std::vector<int> successors(int node) const {
        if (!has(node)) throw NodeNotFound(node);
        std::vector<int> out;
        for (const ModelEdge& e : edges) {
            if (e.source == node) out.push_back(e.dest);
        }
        return out;
    }

    std::vector<int> predecessors(int node) const {
        if (!has(node)) throw NodeNotFound(node);
        std::vector<int> out;
        for (const ModelEdge& e : edges) {
            if (e.dest == node) out.push_back(e.source);
        }
        return out;
    }

    int find_edge(int source, int dest) const {
        for (std::size_t i = 0; i < edges.size(); ++i) {
            if (edges[i].source == source && edges[i].dest == dest) return static_cast<int>(i);
        }
        return -1;
    }

    std::vector<std::vector<int>> all_paths(int from, int to) const {
        if (!has(from)) throw NodeNotFound(from);
        std::vector<std::vector<int>> out;
        std::vector<int> path;
        visit(from, to, path, out);
        return out;
    }

    // Dijkstra over a heap of (distance << 32 | node) that keeps outdated entries: each one expands its
    // node again when it pops. Appends to `weighed` the id of each edge whose weight it takes, in order.
    std::vector<int> shortest_path(int from, int to, std::vector<int>& weighed) const {
        if (!has(from) || !has(to)) throw std::runtime_error("One or both nodes not found in the graph.");
        const std::int64_t unreached = std::numeric_limits<int>::max();
        std::vector<std::int64_t> dist(static_cast<std::size_t>(node_count()), unreached);
        std::vector<int> prev(static_cast<std::size_t>(node_count()), -1);
        dist[static_cast<std::size_t>(from)] = 0;
        std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<std::uint64_t>> queue;
        queue.push(static_cast<std::uint64_t>(from));
        while (!queue.empty()) {
            const std::uint64_t top = queue.top();
            queue.pop();
            const auto distance = static_cast<std::int64_t>(top >> 32);
            const auto node = static_cast<int>(top & 0xffffffffu);
            if (node == to) break;
            for (const int id : out_edges[static_cast<std::size_t>(node)]) {
                const ModelEdge& e = edges[static_cast<std::size_t>(id)];
                weighed.push_back(id);
                const std::int64_t candidate = std::min(unreached, distance + model_weight(e.weight, id));
                if (candidate < dist[static_cast<std::size_t>(e.dest)]) {
                    dist[static_cast<std::size_t>(e.dest)] = candidate;
                    prev[static_cast<std::size_t>(e.dest)] = node;
                    queue.push(static_cast<std::uint64_t>(candidate) << 32 | static_cast<std::uint32_t>(e.dest));
                }
            }
        }
        if (dist[static_cast<std::size_t>(to)] == unreached) throw std::runtime_error("No path found");
        std::vector<int> path{to};
        while (path.back() != from) path.push_back(prev[static_cast<std::size_t>(path.back())]);
        std::reverse(path.begin(), path.end());
        return path;
    }

private:
    void visit(int at, int to, std::vector<int>& path, std::vector<std::vector<int>>& out) const {
        path.push_back(at);
        if (at == to) {
            out.push_back(path);
        } else {
            for (int dest : successors(at)) {
                if (std::find(path.begin(), path.end(), dest) == path.end()) visit(dest, to, path, out);
            }
        }
        path.pop_back();
    }
};

// Both log the id of each edge they weigh.
struct ByDouble {
    std::vector<int>* weighed;
    double operator()(const Load& load) const {
        weighed->push_back(load.edge);
        return load.weight;
    }
};

// The container converts integral results on a path of its own; only used when no weight is NaN.
struct ByInteger {
    std::vector<int>* weighed;
    long long operator()(const Load& load) const {
        weighed->push_back(load.edge);
        return static_cast<long long>(load.weight);
    }
};

// What a call gave: its id lists, or the kind of exception with what it carries.
struct Outcome {
    std::string failure;
    std::vector<std::vector<int>> lists;

    friend bool operator==(const Outcome& a, const Outcome& b) {
        return a.failure == b.failure && a.lists == b.lists;
    }
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    if (!o.failure.empty()) return os << "throws " << o.failure;
    os << '{';
    for (const std::vector<int>& list : o.lists) {
        os << " [";
        for (std::size_t i = 0; i < list.size(); ++i) os << (i ? " " : "") << list[i];
        os << ']';
    }
    return os << " }";
}

template <typename Call>
Outcome outcome_of(Call call) {
    Outcome o;
    try {
        o.lists = call();
    } catch (const NodeNotFound& e) {
        o.failure = "NodeNotFound " + std::to_string(e.id);
    } catch (const EdgeNotFound& e) {
        o.failure = "EdgeNotFound " + std::to_string(e.id);
    } catch (const std::invalid_argument& e) {
        o.failure = std::string(typeid(e) == typeid(std::invalid_argument) ? "" : "derived ") + "invalid_argument: " +
                    e.what();
    } catch (const std::runtime_error& e) {
        // The failure must be a runtime_error itself, not a type derived from it.
        o.failure = std::string(typeid(e) == typeid(std::runtime_error) ? "runtime_error: " : "derived runtime_error: ") +
                    e.what();
    }
    return o;
}

std::vector<std::vector<int>> one(std::vector<int> list) { return {std::move(list)}; }

bool same_weight(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

std::string describe(const Model& m) {
    std::ostringstream os;
    os.precision(13);  // enough to print every generated weight exactly
    os << m.node_count() << " nodes; edges:";
    for (std::size_t i = 0; i < m.edges.size(); ++i) {
        os << ' ' << i << ':' << m.edges[i].source << "->" << m.edges[i].dest << '@' << m.edges[i].weight;
    }
    return os.str();
}

enum class WeightMix { small, huge, invalid, ties, wide, mostly_huge, rarely_invalid };

// Most graphs get small weights; some get sums that saturate int, some weights the container refuses.
WeightMix weight_mix_for(std::uint64_t seed) {
    switch (seed % 6) {
    case 4: return WeightMix::huge;
    case 5: return WeightMix::invalid;
    default: return WeightMix::small;
    }
}

// Twice 2^30 - 1 is INT_MAX - 1, the largest distance queued; three times 715827883 passes INT_MAX.
double edge_weight(Rng& rng, WeightMix mix) {
    static const double huge[] = {2147483647.0, 2147483646.0, 1073741824.0, 1073741823.0, 715827883.0};
    static const double risky[] = {-1.0, -7.0, -0.5, std::numeric_limits<double>::quiet_NaN(), 2147483648.0,
                                   1e12};
    // A fraction checks truncation toward zero: 2.9 must weigh 2.
    const double small = rng.below(6) + (rng.one_in(4) ? 0.9 : 0.0);
    const double tie = rng.below(3) + (rng.one_in(4) ? 0.9 : 0.0);
    switch (mix) {
    case WeightMix::huge: return rng.one_in(2) ? huge[rng.below(5)] : small;
    case WeightMix::invalid: return rng.one_in(5) ? risky[rng.below(6)] : small;
    case WeightMix::ties: return tie;
    case WeightMix::wide: return rng.below(1000);
    case WeightMix::mostly_huge: return rng.one_in(4) ? tie : huge[rng.below(5)];
    // Rare enough that a search on a large graph weighs thousands of edges before it meets one.
    case WeightMix::rarely_invalid: return rng.one_in(2000) ? risky[rng.below(6)] : tie;
    case WeightMix::small: break;
    }
    return small;
}

struct Case {
    Model model;
    TestGraph graph;
};

void add_random_node(Case& c, Rng& rng) {
    const int payload = rng.below(1000);
    REQUIRE(c.graph.add_node(payload) == c.model.node_count());
    c.model.add_node(payload);
}

// One in `twins` edges repeats the ends of an earlier one, one in `loops` of the others is a self-loop.
// Its destination is never one that `closed` names, unless it is a self-loop.
template <typename Closed>
void add_random_edge(Case& c, Rng& rng, WeightMix mix, int twins, int loops, Closed closed) {
    const int n = c.model.node_count();
    int source = rng.below(n);
    int dest = rng.below(n);
    if (!c.model.edges.empty() && rng.one_in(twins)) {
        const ModelEdge& twin = c.model.edges[static_cast<std::size_t>(rng.below(static_cast<int>(c.model.edges.size())))];
        source = twin.source;
        dest = twin.dest;
    } else if (rng.one_in(loops)) {
        dest = source;
    } else {
        while (closed(dest)) dest = rng.below(n);
    }
    const double weight = edge_weight(rng, mix);
    const int id = static_cast<int>(c.model.edges.size());
    const int added = c.graph.add_edge(Load{weight, id}, source, dest);
    if (added != id) REQUIRE(added == id);  // one assertion per edge would dominate on large graphs
    c.model.add_edge(source, dest, weight);
}

void add_random_edge(Case& c, Rng& rng, WeightMix mix) {
    add_random_edge(c, rng, mix, 4, 8, [](int) { return false; });
}

Case random_case(Rng& rng, WeightMix mix) {
    Case c;
    const int nodes = 1 + rng.below(9);
    for (int i = 0; i < nodes; ++i) add_random_node(c, rng);
    const int edges = rng.below(21);
    for (int i = 0; i < edges; ++i) add_random_edge(c, rng, mix);
    return c;
}

// Every node plus ids just outside the range that the graph holds.
std::vector<int> probe_ids(const Model& m) {
    std::vector<int> ids{-1};
    for (int i = 0; i <= m.node_count(); ++i) ids.push_back(i);
    return ids;
}

void check_structure(const TestGraph& g, const Model& m) {
    INFO(describe(m));
    GraphTestAccess::check_indexes(g);
    const std::vector<int> ids = probe_ids(m);
    for (int id : ids) {
        CAPTURE(id);
        REQUIRE(g.node_exist(id) == m.has(id));
        REQUIRE(outcome_of([&] { return one(g.get_successors(id)); }) ==
                outcome_of([&] { return one(m.successors(id)); }));
        REQUIRE(outcome_of([&] { return one(g.get_predecessors(id)); }) ==
                outcome_of([&] { return one(m.predecessors(id)); }));
        REQUIRE(outcome_of([&] { return one({*g.get_node_data(id)}); }) == outcome_of([&] {
                    if (!m.has(id)) throw NodeNotFound(id);
                    return one({m.node_data[static_cast<std::size_t>(id)]});
                }));
        for (int dest : ids) {
            CAPTURE(dest);
            REQUIRE(g.find_edge(id, dest) == m.find_edge(id, dest));
        }
    }
    const int edge_count = static_cast<int>(m.edges.size());
    for (int e = 0; e < edge_count; ++e) {
        CAPTURE(e);
        REQUIRE(same_weight(g.get_edge_data(e)->weight, m.edges[static_cast<std::size_t>(e)].weight));
    }
    for (int e : {-1, edge_count}) {
        CAPTURE(e);
        REQUIRE(outcome_of([&] {
                    g.get_edge_data(e);
                    return std::vector<std::vector<int>>{};
                }).failure == "EdgeNotFound " + std::to_string(e));
    }
}

void check_all_paths(const TestGraph& g, const Model& m) {
    INFO(describe(m));
    const std::vector<int> ids = probe_ids(m);
    for (int from : ids) {
        for (int to : ids) {
            CAPTURE(from, to);
            REQUIRE(outcome_of([&] { return g.all_paths(from, to); }) ==
                    outcome_of([&] { return m.all_paths(from, to); }));
        }
    }
}

// Where two logs of weighed edges part, or "" where they agree; a log may run to a million entries.
std::string log_difference(const std::vector<int>& graph, const std::vector<int>& model) {
    const auto at = std::mismatch(graph.begin(), graph.end(), model.begin(), model.end());
    if (at.first == graph.end() && at.second == model.end()) return "";
    const auto next = [](const std::vector<int>& log, std::vector<int>::const_iterator it) {
        return it == log.end() ? std::string("nothing") : "edge " + std::to_string(*it);
    };
    return "after " + std::to_string(at.first - graph.begin()) + " weighings the graph weighs " +
           next(graph, at.first) + ", the model " + next(model, at.second);
}

// The search's path or failure and the edges it weighed, in order, against the model's.
template <typename Weight>
Outcome check_search(const TestGraph& g, const Model& m, int from, int to) {
    CAPTURE(from, to);
    std::vector<int> model_weighed;
    const Outcome expected = outcome_of([&] { return one(m.shortest_path(from, to, model_weighed)); });
    std::vector<int> weighed;
    REQUIRE(outcome_of([&] { return one(g.shortest_path(from, to, Weight{&weighed})); }) == expected);
    REQUIRE(log_difference(weighed, model_weighed) == "");
    return expected;
}

void check_shortest_paths(const TestGraph& g, const Model& m) {
    INFO(describe(m));
    const bool has_nan =
        std::any_of(m.edges.begin(), m.edges.end(), [](const ModelEdge& e) { return std::isnan(e.weight); });
    const std::vector<int> ids = probe_ids(m);
    for (int from : ids) {
        for (int to : ids) {
            check_search<ByDouble>(g, m, from, to);
            if (!has_nan) check_search<ByInteger>(g, m, from, to);
        }
    }
}

void check_everything(const TestGraph& g, const Model& m) {
    check_structure(g, m);
    check_all_paths(g, m);
    check_shortest_paths(g, m);
}

// An add_edge with a missing end must name the source first, then the destination, and change nothing.
void try_edge_with_missing_end(Case& c, Rng& rng) {
    const int n = c.model.node_count();
    const int absent[] = {-1, -5, n, n + 3};
    int source = rng.below(n);
    int dest = rng.below(n);
    switch (rng.below(3)) {
    case 0: source = absent[rng.below(4)]; break;
    case 1: dest = absent[rng.below(4)]; break;
    default:
        source = absent[rng.below(4)];
        dest = absent[rng.below(4)];
        break;
    }
    CAPTURE(source, dest);
    const Outcome thrown = outcome_of([&] {
        c.graph.add_edge(Load{1.0, -1}, source, dest);
        return std::vector<std::vector<int>>{};
    });
    REQUIRE(thrown.failure == "NodeNotFound " + std::to_string(c.model.has(source) ? dest : source));
}

// Runs `check` on the random generator and weight mix of each of the first `count` seeds.
template <typename Check>
void for_each_seed(int count, Check&& check) {
    for (int i = 0; i < count; ++i) {
        const std::uint64_t seed = base_seed + static_cast<std::uint64_t>(i);
        CAPTURE(seed);
        Rng rng(seed);
        check(rng, weight_mix_for(seed));
    }
}

}  // namespace

TEST_CASE("neighbour queries and find_edge agree with a linear scan of the edge list") {
    for_each_seed(graph_count, [](Rng& rng, WeightMix mix) {
        const Case c = random_case(rng, mix);
        check_structure(c.graph, c.model);
    });
}

TEST_CASE("all_paths lists the simple paths of a recursive depth-first search in its order") {
    for_each_seed(graph_count, [](Rng& rng, WeightMix mix) {
        const Case c = random_case(rng, mix);
        check_all_paths(c.graph, c.model);
    });
}

TEST_CASE("shortest_path gives plain Dijkstra's path or failure and weighs the same edges in the same order") {
    for_each_seed(graph_count, [](Rng& rng, WeightMix mix) {
        const Case c = random_case(rng, mix);
        check_shortest_paths(c.graph, c.model);
    });
}

TEST_CASE("a copy and its source grow apart, each still matching its own model") {
    for_each_seed(copy_count, [](Rng& rng, WeightMix mix) {
        Case source = random_case(rng, mix);
        Case copy{source.model, source.graph};

        const int changes = 1 + rng.below(8);
        for (int k = 0; k < changes; ++k) {
            switch (rng.below(5)) {
            case 0: add_random_node(copy, rng); break;
            case 1: try_edge_with_missing_end(copy, rng); break;
            default: add_random_edge(copy, rng, mix); break;
            }
        }
        check_everything(copy.graph, copy.model);
        check_everything(source.graph, source.model);

        // The other way round: growing the source leaves the copy as it was.
        add_random_node(source, rng);
        add_random_edge(source, rng, mix);
        check_structure(source.graph, source.model);
        check_structure(copy.graph, copy.model);
    });
}

TEST_CASE("on large multigraphs shortest_path gives plain Dijkstra's path or failure and weighs alike",
          "[shortest_path]") {
    struct Row {
        const char* what;
        int nodes;
        int edges_per_node;
        WeightMix mix;
        int more_searches;  // between random nodes, beside the five of every graph
    };
    // Sizes on both sides of the node count from which the radix queue serves.
    const Row rows[] = {
        {"weights 0 to 2, below the radix queue's size", 700, 6, WeightMix::ties, 0},
        {"weights 0 to 2", 2000, 8, WeightMix::ties, 0},
        {"weights 0 to 2, sparse", 20000, 4, WeightMix::ties, 0},
        {"weights 0 to 999", 5000, 6, WeightMix::wide, 0},
        {"weights mostly near INT_MAX", 3000, 6, WeightMix::mostly_huge, 0},
        // Each search ends at the first refused weight it meets: more of them meet more kinds.
        {"a few refused weights", 10000, 5, WeightMix::rarely_invalid, 10},
    };
    // Nodes that no other node leads to: the targets no search reaches.
    const auto closed = [](int id) { return id % 89 == 3; };
    std::map<std::string, int> outcomes;  // how often each kind of result came up
    for (const Row& row : rows) {
        const std::uint64_t seed = base_seed + static_cast<std::uint64_t>(row.nodes);
        INFO(row.what << ", " << row.nodes << " nodes, seed " << seed);
        Rng rng(seed);
        Case c;
        for (int i = 0; i < row.nodes; ++i) add_random_node(c, rng);
        for (int i = row.nodes * row.edges_per_node; i > 0; --i) add_random_edge(c, rng, row.mix, 8, 16, closed);

        const auto node_where = [&](bool want_closed) {
            int id = rng.below(row.nodes);
            while (closed(id) != want_closed) id = rng.below(row.nodes);
            return id;
        };
        const int some = node_where(false);
        std::vector<std::pair<int, int>> searches{{node_where(false), node_where(false)},
                                                  {node_where(false), node_where(false)},
                                                  {node_where(false), node_where(true)},
                                                  {some, some},
                                                  {node_where(true), node_where(false)}};
        for (int i = 0; i < row.more_searches; ++i) searches.emplace_back(node_where(false), node_where(false));
        for (const auto& [from, to] : searches) {
            const std::string failure = check_search<ByDouble>(c.graph, c.model, from, to).failure;
            const std::size_t why = failure.rfind(" is ");
            ++outcomes[failure.empty() ? "a path" : why == std::string::npos ? failure : failure.substr(why + 4)];
        }
    }
    for (const char* kind : {"a path", "runtime_error: No path found", "not a number", "negative", "beyond int"}) {
        CAPTURE(kind);
        CHECK(outcomes[kind] > 0);
    }
}
