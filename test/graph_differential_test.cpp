// Graph checked against a plain edge-list model on seeded random multigraphs with self-loops and
// parallel edges. A failure prints the seed and the graph's edge list, enough to rebuild the case.
#include <catch2/catch_test_macros.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <queue>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "graph_t.hpp"
#include "splitmix64.hpp"

namespace {

constexpr std::uint64_t base_seed = 0x6a09e667;
constexpr int graph_count = 300;
// Each copy case checks two graphs, and the copy is the larger one.
constexpr int copy_count = 150;

struct Load {
    double weight;
};
using TestGraph = Graph<int, Load>;

// Truncation toward zero comes first: -0.5 weighs 0, only -1 and below are negative.
int model_weight(double w) {
    if (std::isnan(w)) throw std::invalid_argument("not a number");
    if (w <= -1.0) throw std::invalid_argument("negative");
    if (w >= 2147483648.0) throw std::invalid_argument("beyond int");
    return static_cast<int>(w);
}

struct ModelEdge {
    int source;
    int dest;
    double weight;
};

// Every query is a linear scan of the edge list, every search the textbook one.
struct Model {
    std::vector<int> node_data;
    std::vector<ModelEdge> edges;

    int node_count() const { return static_cast<int>(node_data.size()); }
    bool has(int id) const { return 0 <= id && id < node_count(); }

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

    // `weighings` counts the weight evaluations, which the container's weight function must match.
    std::vector<int> shortest_path(int from, int to, long& weighings) const {
        if (!has(from) || !has(to)) throw std::runtime_error("One or both nodes not found in the graph.");
        const int unreached = std::numeric_limits<int>::max();
        std::vector<int> dist(static_cast<std::size_t>(node_count()), unreached);
        std::vector<int> prev(static_cast<std::size_t>(node_count()), -1);
        dist[from] = 0;
        using Entry = std::pair<int, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        queue.push({0, from});
        while (!queue.empty()) {
            const Entry top = queue.top();
            queue.pop();
            if (top.second == to) break;
            for (const ModelEdge& e : edges) {
                if (e.source != top.second) continue;
                ++weighings;
                const long long sum = static_cast<long long>(top.first) + model_weight(e.weight);
                const int candidate = sum >= unreached ? unreached : static_cast<int>(sum);
                if (candidate < dist[e.dest]) {
                    dist[e.dest] = candidate;
                    prev[e.dest] = top.second;
                    queue.push({candidate, e.dest});
                }
            }
        }
        if (dist[to] == unreached) throw std::runtime_error("No path found");
        std::vector<int> path{to};
        while (path.back() != from) path.push_back(prev[path.back()]);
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

struct ByDouble {
    long* calls;
    double operator()(const Load& load) const {
        ++*calls;
        return load.weight;
    }
};

// The container converts integral results on a path of its own; only used when no weight is NaN.
struct ByInteger {
    long* calls;
    long long operator()(const Load& load) const {
        ++*calls;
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
    } catch (const std::invalid_argument&) {
        o.failure = "invalid_argument";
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

enum class WeightMix { small, huge, invalid };

// Most graphs get small weights; some get sums that saturate int, some weights the container refuses.
WeightMix weight_mix_for(std::uint64_t seed) {
    switch (seed % 6) {
    case 4: return WeightMix::huge;
    case 5: return WeightMix::invalid;
    default: return WeightMix::small;
    }
}

double edge_weight(Rng& rng, WeightMix mix) {
    static const double huge[] = {2147483647.0, 2147483646.0, 1073741824.0, 1073741823.0, 715827883.0};
    static const double risky[] = {-1.0, -7.0, -0.5, std::numeric_limits<double>::quiet_NaN(), 2147483648.0,
                                   1e12};
    // A fraction checks truncation toward zero: 2.9 must weigh 2.
    const double small = rng.below(6) + (rng.one_in(4) ? 0.9 : 0.0);
    switch (mix) {
    case WeightMix::huge: return rng.one_in(2) ? huge[rng.below(5)] : small;
    case WeightMix::invalid: return rng.one_in(5) ? risky[rng.below(6)] : small;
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
    c.model.node_data.push_back(payload);
}

void add_random_edge(Case& c, Rng& rng, WeightMix mix) {
    const int n = c.model.node_count();
    int source = rng.below(n);
    int dest = rng.below(n);
    if (!c.model.edges.empty() && rng.one_in(4)) {
        const ModelEdge& twin = c.model.edges[static_cast<std::size_t>(rng.below(static_cast<int>(c.model.edges.size())))];
        source = twin.source;
        dest = twin.dest;
    } else if (rng.one_in(8)) {
        dest = source;
    }
    const double weight = edge_weight(rng, mix);
    REQUIRE(c.graph.add_edge(Load{weight}, source, dest) == static_cast<int>(c.model.edges.size()));
    c.model.edges.push_back({source, dest, weight});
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

void check_shortest_paths(const TestGraph& g, const Model& m) {
    INFO(describe(m));
    const bool has_nan =
        std::any_of(m.edges.begin(), m.edges.end(), [](const ModelEdge& e) { return std::isnan(e.weight); });
    const std::vector<int> ids = probe_ids(m);
    for (int from : ids) {
        for (int to : ids) {
            CAPTURE(from, to);
            long model_calls = 0;
            const Outcome expected = outcome_of([&] { return one(m.shortest_path(from, to, model_calls)); });
            long calls = 0;
            REQUIRE(outcome_of([&] { return one(g.shortest_path(from, to, ByDouble{&calls})); }) == expected);
            REQUIRE(calls == model_calls);
            if (has_nan) continue;
            calls = 0;
            REQUIRE(outcome_of([&] { return one(g.shortest_path(from, to, ByInteger{&calls})); }) == expected);
            REQUIRE(calls == model_calls);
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
        c.graph.add_edge(Load{1.0}, source, dest);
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

TEST_CASE("shortest_path gives textbook Dijkstra's path, failure and number of weighings") {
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
