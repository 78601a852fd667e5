// Times the container's construction, copy, queries, all_paths and shortest_path as the graph grows,
// against plain vectors (a depth-first search, the floors of two queries) and, when built with it,
// Boost.Graph. Before timing, every pair of compared implementations must agree on its result; a
// disagreement fails the run. scripts/bench_ratios.sh prints the ratios of the pairs.

#include "graph_t.hpp"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <numeric>
#include <optional>
#include <queue>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef GRAPH_BENCH_WITH_BOOST
// GCC 12 reports the boost::optional inside Boost's edge iterator, used by the copy constructor, as
// maybe uninitialized; a known false positive, silenced only for these headers. Clang has no such
// warning and would report the unknown name instead.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// Heap accounting for the memory report. Off by default, so the timed cases pay one branch per
// allocation; counts malloc's usable size because that is what the heap really hands out.
namespace {
struct HeapCount {
    bool on = false;
    long long bytes = 0;
    long long blocks = 0;
};
HeapCount heap;
}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    if (heap.on) {
        heap.bytes += static_cast<long long>(malloc_usable_size(p));
        ++heap.blocks;
    }
    return p;
}

// Not inlined: GCC would otherwise pair the std::free inside with the caller's operator new and
// warn of a mismatch.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    if (p != nullptr && heap.on) {
        heap.bytes -= static_cast<long long>(malloc_usable_size(p));
        --heap.blocks;
    }
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using IntGraph = Graph<int, int>;
using Adjacency = std::vector<std::vector<int>>;
using Paths = std::vector<std::vector<int>>;

constexpr int edges_per_node = 8;
constexpr std::uint64_t seed = 20240601;

// A timing of results that disagree means nothing, so a disagreement ends the run with status 1.
[[noreturn]] void disagree(const std::string& what) {
    std::fprintf(stderr, "graph_bench: %s\n", what.c_str());
    std::exit(1);
}

struct WeightedEdge {
    int source;
    int dest;
    int weight;
};

struct EdgeList {
    int node_count = 0;
    std::vector<WeightedEdge> edges;
};

struct WeightRange {
    int low;
    int high;
};

constexpr WeightRange weights_1_100{1, 100};
// Ties and zero-weight cycles everywhere: a search must cope with many equally light paths.
constexpr WeightRange weights_0_2{0, 2};

// Both ends uniform over the nodes, weights uniform in the range.
EdgeList random_edges(int node_count, int edge_count, WeightRange weights = weights_1_100) {
    std::mt19937_64 rng(seed + static_cast<std::uint64_t>(node_count));
    std::uniform_int_distribution<int> node(0, node_count - 1);
    std::uniform_int_distribution<int> weight(weights.low, weights.high);
    EdgeList list{node_count, {}};
    list.edges.reserve(static_cast<std::size_t>(edge_count));
    for (int i = 0; i < edge_count; ++i) {
        const int source = node(rng);
        const int dest = node(rng);
        list.edges.push_back({source, dest, weight(rng)});
    }
    return list;
}

// Every node has exactly edges_per_node out-edges and as many in-edges: each round joins the nodes
// along a random permutation. Each payload is the edge's own id, so that one edge's payload is never
// taken for another's.
EdgeList fixed_degree_edges(int node_count) {
    std::mt19937_64 rng(seed ^ static_cast<std::uint64_t>(node_count));
    std::vector<int> permutation(static_cast<std::size_t>(node_count));
    EdgeList list{node_count, {}};
    list.edges.reserve(permutation.size() * edges_per_node);
    for (int round = 0; round < edges_per_node; ++round) {
        std::iota(permutation.begin(), permutation.end(), 0);
        std::shuffle(permutation.begin(), permutation.end(), rng);
        for (int i = 0; i < node_count; ++i) {
            list.edges.push_back({i, permutation[i], static_cast<int>(list.edges.size())});
        }
    }
    return list;
}

IntGraph make_graph(const EdgeList& list) {
    IntGraph g;
    for (int i = 0; i < list.node_count; ++i) g.add_node(i);
    for (const WeightedEdge& e : list.edges) g.add_edge(e.weight, e.source, e.dest);
    return g;
}

Adjacency make_adjacency(const EdgeList& list) {
    Adjacency adjacency(static_cast<std::size_t>(list.node_count));
    for (const WeightedEdge& e : list.edges) adjacency[e.source].push_back(e.dest);
    return adjacency;
}

#ifdef GRAPH_BENCH_WITH_BOOST
using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, int>>;
using BoostVertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

BoostGraph make_boost_graph(const EdgeList& list) {
    BoostGraph g(static_cast<std::size_t>(list.node_count));
    for (const WeightedEdge& e : list.edges) {
        boost::add_edge(static_cast<BoostVertex>(e.source), static_cast<BoostVertex>(e.dest), e.weight, g);
    }
    return g;
}
#endif

// Builds a case's data once per size, not once per timing run, and keeps it, so that runs of
// different cases can interleave (--benchmark_enable_random_interleaving) without rebuilding.
template <typename Data>
class SizeCache {
public:
    template <typename Make>
    Data& get(long size, Make make) {
        auto it = data_.find(size);
        if (it == data_.end()) it = data_.emplace(size, make(size)).first;
        return it->second;
    }

private:
    std::map<long, Data> data_;
};

// The machine may be shared: besides mean and median, report the fastest repetition, the one
// least disturbed by other work.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

void over_graph_sizes(benchmark::internal::Benchmark* b) {
    b->RangeMultiplier(10)->Range(1000, 100000)->ComputeStatistics("min", fastest);
}

void over_path_counts(benchmark::internal::Benchmark* b) {
    b->RangeMultiplier(10)->Range(100, 100000)->ComputeStatistics("min", fastest);
}

// ---------------------------------------------------------------------------------------------
// Construction and copy

// Times `make` alone: tearing down what it made is not part of building or copying it. The result
// is moved into place, which costs both graph types a few pointer swaps.
template <typename Make>
void time_without_teardown(benchmark::State& state, Make make) {
    for (auto _ : state) {
        std::optional<decltype(make())> made;
        made.emplace(make());
        benchmark::DoNotOptimize(*made);
        state.PauseTiming();
        made.reset();
        state.ResumeTiming();
    }
}

void BM_build(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    const EdgeList list = random_edges(nodes, edges_per_node * nodes);
    time_without_teardown(state, [&] { return make_graph(list); });
    state.SetComplexityN(state.range(0));
    state.counters["edges/s"] = benchmark::Counter(static_cast<double>(list.edges.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_build)->Apply(over_graph_sizes)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A copy that lost an edge or a payload would be cheaper to make; check it has neither.
void check_copy(const IntGraph& original, const EdgeList& list) {
    const IntGraph copy(original);
    for (int v = 0; v < list.node_count; ++v) {
        if (copy.get_successors(v) != original.get_successors(v)) disagree("a copy has other successors");
    }
    for (int e = 0; e < static_cast<int>(list.edges.size()); ++e) {
        if (copy.get_edge_data(e) != original.get_edge_data(e)) disagree("a copy does not share its payloads");
    }
}

void BM_copy(benchmark::State& state) {
    static SizeCache<IntGraph> cache;
    const IntGraph& original = cache.get(state.range(0), [](long n) {
        const int nodes = static_cast<int>(n);
        const EdgeList list = random_edges(nodes, edges_per_node * nodes);
        IntGraph g = make_graph(list);
        check_copy(g, list);
        return g;
    });
    time_without_teardown(state, [&] { return IntGraph(original); });
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_copy)->Apply(over_graph_sizes)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

#ifdef GRAPH_BENCH_WITH_BOOST
void BM_build_boost(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    const EdgeList list = random_edges(nodes, edges_per_node * nodes);
    time_without_teardown(state, [&] { return make_boost_graph(list); });
    state.SetComplexityN(state.range(0));
    state.counters["edges/s"] = benchmark::Counter(static_cast<double>(list.edges.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_build_boost)->Apply(over_graph_sizes)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Boost's copy is held to the same standard as ours: every edge, in order, with its weight.
void check_boost_copy(const BoostGraph& original) {
    const BoostGraph copy(original);
    const auto same_edge = [&](const auto& a, const auto& b) {
        return boost::target(a, original) == boost::target(b, copy) &&
               boost::get(boost::edge_weight, original, a) == boost::get(boost::edge_weight, copy, b);
    };
    if (boost::num_vertices(copy) != boost::num_vertices(original)) disagree("a Boost copy has other vertices");
    for (BoostVertex v = 0; v < boost::num_vertices(original); ++v) {
        const auto [a, a_end] = boost::out_edges(v, original);
        const auto [b, b_end] = boost::out_edges(v, copy);
        if (!std::equal(a, a_end, b, b_end, same_edge)) disagree("a Boost copy has other edges");
    }
}

void BM_copy_boost(benchmark::State& state) {
    static SizeCache<BoostGraph> cache;
    const BoostGraph& original = cache.get(state.range(0), [](long n) {
        const int nodes = static_cast<int>(n);
        BoostGraph g = make_boost_graph(random_edges(nodes, edges_per_node * nodes));
        check_boost_copy(g);
        return g;
    });
    time_without_teardown(state, [&] { return BoostGraph(original); });
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_copy_boost)->Apply(over_graph_sizes)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
#endif

// ---------------------------------------------------------------------------------------------
// Building into fresh memory. BM_build reuses a heap that earlier iterations and cases have
// fragmented, so its figure depends on what ran before it. Here each repetition starts this program
// anew as a child whose heap nothing has used yet; it builds once and reports the time through a pipe.

constexpr char build_child_flag[] = "--graph-bench-build-child";

// Times `make` alone, then checks what it built; tearing it down is left out, as in BM_build.
template <typename Make, typename CountEdges>
long long fresh_build_ns(const EdgeList& list, Make make, CountEdges count_edges) {
    const auto start = std::chrono::steady_clock::now();
    const auto g = make(list);
    const auto stop = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(g);
    if (count_edges(g) != list.edges.size()) disagree("a fresh build holds a wrong number of edges");
    return std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count();
}

// The child's side: argv is {program, flag, "ours" or "boost", node count, write end of the pipe}.
int build_child(int argc, char** argv) {
    if (argc != 5) disagree("a build child takes a builder, a node count and a pipe");
    const std::string builder = argv[2];
    const int nodes = std::atoi(argv[3]);
    const EdgeList list = random_edges(nodes, edges_per_node * nodes);
    long long ns = -1;
    if (builder == "ours") {
        ns = fresh_build_ns(list, make_graph, [nodes](const IntGraph& g) {
            std::size_t edges = 0;
            for (int v = 0; v < nodes; ++v) edges += g.get_successors(v).size();
            return edges;
        });
    }
#ifdef GRAPH_BENCH_WITH_BOOST
    if (builder == "boost") {
        ns = fresh_build_ns(list, make_boost_graph, [](const BoostGraph& g) { return boost::num_edges(g); });
    }
#endif
    if (ns < 0) disagree("no builder named " + builder);
    const std::string report = std::to_string(ns);
    if (write(std::atoi(argv[4]), report.data(), report.size()) != static_cast<ssize_t>(report.size())) {
        disagree("a build child cannot report its time");
    }
    return 0;
}

// The parent's side: runs one child and returns the seconds its build took. A child that fails,
// or reports nothing, fails the run.
double fresh_build_seconds(const char* builder, int nodes) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) disagree("no pipe for a build child");
    std::string args[] = {"graph_bench", build_child_flag, builder, std::to_string(nodes), std::to_string(pipe_fds[1])};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), nullptr};
    const pid_t pid = fork();
    if (pid == 0) {
        // Only the child's write end is to outlive exec. Nothing but async-signal-safe calls here.
        fcntl(pipe_fds[1], F_SETFD, 0);
        execv("/proc/self/exe", argv);
        _exit(127);
    }
    close(pipe_fds[1]);
    if (pid < 0) disagree("cannot start a build child");
    std::string report;
    char buffer[32];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) {
            report.append(buffer, static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            break;
        }
    }
    close(pipe_fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty()) {
        disagree(std::string("a fresh build by ") + builder + " failed at V=" + std::to_string(nodes));
    }
    return std::stod(report) * 1e-9;
}

void time_fresh_builds(benchmark::State& state, const char* builder) {
    for (auto _ : state) state.SetIterationTime(fresh_build_seconds(builder, static_cast<int>(state.range(0))));
}

// A process per build: one build per repetition, and the medians of repetitions steady the figure.
void fresh_build_runs(benchmark::internal::Benchmark* b) {
    b->Apply(over_graph_sizes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void BM_build_fresh(benchmark::State& state) { time_fresh_builds(state, "ours"); }
BENCHMARK(BM_build_fresh)->Apply(fresh_build_runs);

#ifdef GRAPH_BENCH_WITH_BOOST
void BM_build_fresh_boost(benchmark::State& state) { time_fresh_builds(state, "boost"); }
BENCHMARK(BM_build_fresh_boost)->Apply(fresh_build_runs);
#endif

// ---------------------------------------------------------------------------------------------
// Queries on nodes of fixed degree. Ids come from a precomputed random sequence, so the cost
// includes the cache misses a large graph causes.

constexpr std::size_t query_count = 1 << 16;

struct QueryCase {
    IntGraph graph;
    std::vector<int> nodes;
    std::vector<std::pair<int, int>> linked;  // (source, one of its successors)
    std::vector<int> edge_ids;
    // The floors of get_successors and get_edge_data: the same lists in plain vectors, and the very
    // handles the graph returns, by edge id.
    Adjacency adjacency;
    std::vector<std::shared_ptr<int>> edge_handles;
};

// A floor is only a floor if it reads what the graph returns.
void check_floors(const QueryCase& q, const EdgeList& list) {
    for (int v = 0; v < list.node_count; ++v) {
        if (q.graph.get_successors(v) != q.adjacency[v]) disagree("get_successors and the plain lists disagree");
    }
    for (std::size_t e = 0; e < list.edges.size(); ++e) {
        if (*q.edge_handles[e] != list.edges[e].weight) disagree("get_edge_data returns another edge's payload");
    }
    for (const int e : q.edge_ids) {
        if (q.graph.get_edge_data(e) != q.edge_handles[e]) disagree("get_edge_data returns another handle");
    }
}

QueryCase make_query_case(long n) {
    const int node_count = static_cast<int>(n);
    const EdgeList list = fixed_degree_edges(node_count);
    QueryCase q{make_graph(list), {}, {}, {}, make_adjacency(list), {}};
    std::mt19937_64 rng(seed + 1);
    std::uniform_int_distribution<int> node(0, node_count - 1);
    std::uniform_int_distribution<int> slot(0, edges_per_node - 1);
    std::uniform_int_distribution<int> edge(0, static_cast<int>(list.edges.size()) - 1);
    for (std::size_t i = 0; i < query_count; ++i) {
        const int u = node(rng);
        q.nodes.push_back(u);
        q.linked.emplace_back(u, q.adjacency[u][slot(rng)]);
        q.edge_ids.push_back(edge(rng));
    }
    for (int e = 0; e < static_cast<int>(list.edges.size()); ++e) {
        q.edge_handles.push_back(q.graph.get_edge_data(e));
    }
    check_floors(q, list);
    return q;
}

const QueryCase& query_case(long node_count) {
    static SizeCache<QueryCase> cache;
    return cache.get(node_count, make_query_case);
}

const QueryCase& query_case(benchmark::State& state) { return query_case(state.range(0)); }

// A query's cost depends on where the graph and the floor's lists lie. Built before any case runs,
// both come out of a heap that nothing has fragmented yet, whatever the filter or the order of the
// cases; built later they would land wherever earlier cases had freed memory.
void build_query_cases_first() {
    for (long node_count = 1000; node_count <= 100000; node_count *= 10) query_case(node_count);
}

template <typename Query>
void run_queries(benchmark::State& state, Query query) {
    const QueryCase& q = query_case(state);
    std::size_t i = 0;
    for (auto _ : state) {
        query(q, i);
        i = (i + 1) & (query_count - 1);
    }
    state.SetComplexityN(state.range(0));
}

void BM_get_successors(benchmark::State& state) {
    run_queries(state, [](const QueryCase& q, std::size_t i) {
        benchmark::DoNotOptimize(q.graph.get_successors(q.nodes[i]));
    });
}

void BM_get_predecessors(benchmark::State& state) {
    run_queries(state, [](const QueryCase& q, std::size_t i) {
        benchmark::DoNotOptimize(q.graph.get_predecessors(q.nodes[i]));
    });
}

void BM_find_edge(benchmark::State& state) {
    run_queries(state, [](const QueryCase& q, std::size_t i) {
        benchmark::DoNotOptimize(q.graph.find_edge(q.linked[i].first, q.linked[i].second));
    });
}

void BM_node_exist(benchmark::State& state) {
    run_queries(state, [](const QueryCase& q, std::size_t i) {
        benchmark::DoNotOptimize(q.graph.node_exist(q.nodes[i]));
    });
}

void BM_get_edge_data(benchmark::State& state) {
    run_queries(state, [](const QueryCase& q, std::size_t i) {
        benchmark::DoNotOptimize(q.graph.get_edge_data(q.edge_ids[i]));
    });
}

// The floors: the same list copied out of a plain vector, the same handle copied out of one.
void BM_get_successors_plain_vector(benchmark::State& state) {
    run_queries(state, [](const QueryCase& q, std::size_t i) {
        benchmark::DoNotOptimize(std::vector<int>(q.adjacency[q.nodes[i]]));
    });
}

void BM_get_edge_data_plain_vector(benchmark::State& state) {
    run_queries(state, [](const QueryCase& q, std::size_t i) {
        benchmark::DoNotOptimize(std::shared_ptr<int>(q.edge_handles[q.edge_ids[i]]));
    });
}

#define GRAPH_QUERY_BENCHMARK(name) \
    BENCHMARK(name)->Apply(over_graph_sizes)->Complexity(benchmark::oLogN)
GRAPH_QUERY_BENCHMARK(BM_get_successors);
GRAPH_QUERY_BENCHMARK(BM_get_predecessors);
GRAPH_QUERY_BENCHMARK(BM_find_edge);
GRAPH_QUERY_BENCHMARK(BM_node_exist);
GRAPH_QUERY_BENCHMARK(BM_get_edge_data);
GRAPH_QUERY_BENCHMARK(BM_get_successors_plain_vector);
GRAPH_QUERY_BENCHMARK(BM_get_edge_data_plain_vector);
#undef GRAPH_QUERY_BENCHMARK

// ---------------------------------------------------------------------------------------------
// all_paths on a layered DAG: a source, layers of layer_width nodes each joined to every node of
// the next, and a target, so there are layer_width^layers paths.

constexpr int layer_width = 10;

struct LayeredCase {
    IntGraph graph;
    Adjacency adjacency;
    int source = 0;
    int target = 0;
    std::size_t path_count = 0;
    bool checked = false;
};

LayeredCase make_layered_case(long path_count) {
    int layers = 0;
    for (long p = 1; p < path_count; p *= layer_width) ++layers;
    const int target = 1 + layers * layer_width;
    EdgeList list{target + 1, {}};
    const auto layer_node = [](int layer, int k) { return 1 + layer * layer_width + k; };
    for (int k = 0; k < layer_width; ++k) list.edges.push_back({0, layer_node(0, k), 1});
    for (int layer = 0; layer + 1 < layers; ++layer) {
        for (int a = 0; a < layer_width; ++a) {
            for (int b = 0; b < layer_width; ++b) list.edges.push_back({layer_node(layer, a), layer_node(layer + 1, b), 1});
        }
    }
    for (int k = 0; k < layer_width; ++k) list.edges.push_back({layer_node(layers - 1, k), target, 1});
    return {make_graph(list), make_adjacency(list), 0, target, static_cast<std::size_t>(path_count), false};
}

// The plain search all_paths is measured against: recursive, same successor order, same rule of
// never passing through the target or a node already on the path.
void plain_dfs(const Adjacency& adjacency, int node, int to, std::vector<int>& path, std::vector<char>& on_path,
               Paths& out) {
    for (const int next : adjacency[node]) {
        if (on_path[next]) continue;
        path.push_back(next);
        if (next == to) {
            out.push_back(path);
        } else {
            on_path[next] = true;
            plain_dfs(adjacency, next, to, path, on_path, out);
            on_path[next] = false;
        }
        path.pop_back();
    }
}

Paths plain_all_paths(const Adjacency& adjacency, int from, int to) {
    if (from == to) return {{from}};
    Paths out;
    std::vector<int> path{from};
    std::vector<char> on_path(adjacency.size(), false);
    on_path[from] = true;
    plain_dfs(adjacency, from, to, path, on_path, out);
    return out;
}

LayeredCase& layered_case(benchmark::State& state) {
    static SizeCache<LayeredCase> cache;
    LayeredCase& c = cache.get(state.range(0), make_layered_case);
    if (!c.checked) {
        c.checked = true;
        const Paths ours = c.graph.all_paths(c.source, c.target);
        const Paths plain = plain_all_paths(c.adjacency, c.source, c.target);
        if (ours != plain || ours.size() != c.path_count) {
            disagree("all_paths and the plain DFS disagree at " + std::to_string(c.path_count) + " paths");
        }
    }
    return c;
}

void report_paths(benchmark::State& state, std::size_t path_count) {
    state.SetComplexityN(state.range(0));
    state.counters["paths/s"] =
        benchmark::Counter(static_cast<double>(path_count), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_all_paths(benchmark::State& state) {
    const LayeredCase& c = layered_case(state);
    for (auto _ : state) benchmark::DoNotOptimize(c.graph.all_paths(c.source, c.target));
    report_paths(state, c.path_count);
}

void BM_all_paths_plain_dfs(benchmark::State& state) {
    const LayeredCase& c = layered_case(state);
    for (auto _ : state) benchmark::DoNotOptimize(plain_all_paths(c.adjacency, c.source, c.target));
    report_paths(state, c.path_count);
}

BENCHMARK(BM_all_paths)->Apply(over_path_counts)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_all_paths_plain_dfs)->Apply(over_path_counts)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oNLogN);

// ---------------------------------------------------------------------------------------------
// shortest_path on random sparse graphs, from node 0 to the node farthest from it, with weights in
// 1..100 and in 0..2.

struct SparseCase {
    EdgeList list;
    IntGraph graph;
#ifdef GRAPH_BENCH_WITH_BOOST
    BoostGraph boost_graph;
#endif
    int source = 0;
    int target = 0;
    int distance = 0;
    bool checked = false;
};

// Textbook Dijkstra over the edge list: the reference the timed implementations are checked against.
std::vector<int> reference_distances(const EdgeList& list, int source) {
    std::vector<std::vector<std::pair<int, int>>> out(static_cast<std::size_t>(list.node_count));
    for (const WeightedEdge& e : list.edges) out[e.source].emplace_back(e.dest, e.weight);
    constexpr int unreached = std::numeric_limits<int>::max();
    std::vector<int> dist(out.size(), unreached);
    using Entry = std::pair<int, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    dist[source] = 0;
    queue.push({0, source});
    while (!queue.empty()) {
        const auto [d, u] = queue.top();
        queue.pop();
        if (d > dist[u]) continue;
        for (const auto& [v, w] : out[u]) {
            if (d + w < dist[v]) {
                dist[v] = d + w;
                queue.push({dist[v], v});
            }
        }
    }
    return dist;
}

SparseCase make_sparse_case(long n, WeightRange weights) {
    const int nodes = static_cast<int>(n);
    EdgeList list = random_edges(nodes, edges_per_node * nodes, weights);
    IntGraph graph = make_graph(list);
#ifdef GRAPH_BENCH_WITH_BOOST
    BoostGraph boost_graph = make_boost_graph(list);
#endif
    const std::vector<int> dist = reference_distances(list, 0);
    int target = 0;
    for (int v = 0; v < nodes; ++v) {
        if (dist[v] != std::numeric_limits<int>::max() && dist[v] > dist[target]) target = v;
    }
    const int distance = dist[target];
    return {std::move(list), std::move(graph),
#ifdef GRAPH_BENCH_WITH_BOOST
            std::move(boost_graph),
#endif
            0, target, distance, false};
}

const auto edge_weight = [](int w) { return w; };

// Total weight of a node sequence, taking the lightest parallel edge at each step; -1 if some
// step has no edge.
long long path_weight(const EdgeList& list, const std::vector<int>& path) {
    std::vector<std::vector<std::pair<int, int>>> out(static_cast<std::size_t>(list.node_count));
    for (const WeightedEdge& e : list.edges) out[e.source].emplace_back(e.dest, e.weight);
    long long total = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        int lightest = -1;
        for (const auto& [v, w] : out[path[i - 1]]) {
            if (v == path[i] && (lightest < 0 || w < lightest)) lightest = w;
        }
        if (lightest < 0) return -1;
        total += lightest;
    }
    return total;
}

#ifdef GRAPH_BENCH_WITH_BOOST
std::vector<int> boost_shortest_path(const BoostGraph& g, int from, int to, int& distance) {
    const std::size_t n = boost::num_vertices(g);
    std::vector<int> dist(n);
    std::vector<BoostVertex> pred(n);
    boost::dijkstra_shortest_paths(g, static_cast<BoostVertex>(from),
                                   boost::predecessor_map(pred.data()).distance_map(dist.data()));
    distance = dist[to];
    std::vector<int> path;
    for (BoostVertex at = static_cast<BoostVertex>(to); at != static_cast<BoostVertex>(from); at = pred[at]) {
        path.push_back(static_cast<int>(at));
    }
    path.push_back(from);
    std::reverse(path.begin(), path.end());
    return path;
}
#endif

std::string describe(const benchmark::State& state, WeightRange weights) {
    return " at V=" + std::to_string(state.range(0)) + ", weights " + std::to_string(weights.low) + ".." +
           std::to_string(weights.high);
}

// Ties make many paths equally light, so a returned path is judged by its weight, never compared
// node by node with another.
const SparseCase& sparse_case(benchmark::State& state, WeightRange weights) {
    static std::map<std::pair<int, int>, SizeCache<SparseCase>> caches;
    SparseCase& c = caches[{weights.low, weights.high}].get(
        state.range(0), [weights](long n) { return make_sparse_case(n, weights); });
    if (!c.checked) {
        c.checked = true;
        const std::vector<int> ours = c.graph.shortest_path(c.source, c.target, edge_weight);
        const bool ends = !ours.empty() && ours.front() == c.source && ours.back() == c.target;
        if (!ends || path_weight(c.list, ours) != c.distance) {
            disagree("shortest_path is not a lightest path" + describe(state, weights));
        }
#ifdef GRAPH_BENCH_WITH_BOOST
        int boost_distance = -1;
        const std::vector<int> theirs = boost_shortest_path(c.boost_graph, c.source, c.target, boost_distance);
        if (boost_distance != c.distance || path_weight(c.list, theirs) != c.distance) {
            disagree("Boost's Dijkstra disagrees" + describe(state, weights));
        }
#endif
    }
    return c;
}

void shortest_path_runs(benchmark::internal::Benchmark* b) {
    b->Apply(over_graph_sizes)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oNLogN);
}

void time_shortest_path(benchmark::State& state, WeightRange weights) {
    const SparseCase& c = sparse_case(state, weights);
    for (auto _ : state) benchmark::DoNotOptimize(c.graph.shortest_path(c.source, c.target, edge_weight));
    state.SetComplexityN(state.range(0));
    state.counters["distance"] = c.distance;
}

void BM_shortest_path(benchmark::State& state) { time_shortest_path(state, weights_1_100); }
void BM_shortest_path_w0_2(benchmark::State& state) { time_shortest_path(state, weights_0_2); }
BENCHMARK(BM_shortest_path)->Apply(shortest_path_runs);
BENCHMARK(BM_shortest_path_w0_2)->Apply(shortest_path_runs);

#ifdef GRAPH_BENCH_WITH_BOOST
void time_shortest_path_boost(benchmark::State& state, WeightRange weights) {
    const SparseCase& c = sparse_case(state, weights);
    int distance = 0;
    for (auto _ : state) benchmark::DoNotOptimize(boost_shortest_path(c.boost_graph, c.source, c.target, distance));
    state.SetComplexityN(state.range(0));
    state.counters["distance"] = distance;
}

void BM_shortest_path_boost(benchmark::State& state) { time_shortest_path_boost(state, weights_1_100); }
void BM_shortest_path_w0_2_boost(benchmark::State& state) { time_shortest_path_boost(state, weights_0_2); }
BENCHMARK(BM_shortest_path_boost)->Apply(shortest_path_runs);
BENCHMARK(BM_shortest_path_w0_2_boost)->Apply(shortest_path_runs);
#endif

// ---------------------------------------------------------------------------------------------
// Heap held per edge: live bytes after building V nodes and then 8V edges, divided by the edges.
// "node B/edge" is the share of the nodes alone, "edge B/edge" what adding the edges costs.

constexpr int memory_nodes = 100000;

template <typename AddNodes, typename AddEdges>
void measure_heap(benchmark::State& state, AddNodes add_nodes, AddEdges add_edges) {
    const EdgeList list = random_edges(memory_nodes, edges_per_node * memory_nodes);
    const double edge_count = static_cast<double>(list.edges.size());
    long long node_bytes = 0;
    long long edge_bytes = 0;
    long long blocks = 0;
    for (auto _ : state) {
        heap = HeapCount{true, 0, 0};
        auto g = add_nodes(memory_nodes);
        node_bytes = heap.bytes;
        add_edges(g, list);
        edge_bytes = heap.bytes - node_bytes;
        blocks = heap.blocks;
        heap.on = false;
        benchmark::DoNotOptimize(g);
    }
    state.counters["B/edge"] = static_cast<double>(node_bytes + edge_bytes) / edge_count;
    state.counters["node B/edge"] = static_cast<double>(node_bytes) / edge_count;
    state.counters["edge B/edge"] = static_cast<double>(edge_bytes) / edge_count;
    state.counters["allocs/edge"] = static_cast<double>(blocks) / edge_count;
    state.counters["MiB"] = static_cast<double>(node_bytes + edge_bytes) / (1024.0 * 1024.0);
}

void BM_memory(benchmark::State& state) {
    measure_heap(
        state,
        [](int nodes) {
            IntGraph g;
            for (int i = 0; i < nodes; ++i) g.add_node(i);
            return g;
        },
        [](IntGraph& g, const EdgeList& list) {
            for (const WeightedEdge& e : list.edges) g.add_edge(e.weight, e.source, e.dest);
        });
}
BENCHMARK(BM_memory)->Iterations(1)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);

#ifdef GRAPH_BENCH_WITH_BOOST
void BM_memory_boost(benchmark::State& state) {
    measure_heap(
        state,
        [](int nodes) {
            BoostGraph g;
            for (int i = 0; i < nodes; ++i) boost::add_vertex(g);
            return g;
        },
        [](BoostGraph& g, const EdgeList& list) {
            for (const WeightedEdge& e : list.edges) {
                boost::add_edge(static_cast<BoostVertex>(e.source), static_cast<BoostVertex>(e.dest), e.weight, g);
            }
        });
}
BENCHMARK(BM_memory_boost)->Iterations(1)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

// A build child must start on an untouched heap, so it branches off before the benchmark library
// parses its arguments.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], build_child_flag) == 0) return build_child(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    build_query_cases_first();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
