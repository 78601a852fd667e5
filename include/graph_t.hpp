#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "graph_detail/prefetch.hpp"
#include "graph_detail/search_queue.hpp"

// Thrown by value when an operation is given a node id that the graph does not hold.
struct NodeNotFound {
    explicit NodeNotFound(int node_id) : id(node_id) {}
    int id;
};

// Thrown by value when get_edge_data is given an edge id that the graph does not hold.
struct EdgeNotFound {
    explicit EdgeNotFound(int edge_id) : id(edge_id) {}
    int id;
};

// A directed multigraph whose nodes and edges carry payloads of the caller's types. Self-loops and
// parallel edges are allowed. Nodes and edges are named by int ids handed out from 0 by two separate
// counters and never reused. Each payload is copied in on insertion and held through a shared handle:
// lookups return that handle, and copies of the graph share the payload objects, never the structure.
template <typename NodeType, typename EdgeType>
class Graph {
public:
    struct Node {
        int id = -1;
        std::shared_ptr<NodeType> data;
    };

    struct Edge {
        int id = -1;
        int source_id = -1;
        int dest_id = -1;
        std::shared_ptr<EdgeType> data;
    };

    Graph() = default;
    // The copy has the same ids, edges and counters and shares every payload object with `other`.
    Graph(const Graph& other);
    // Leaves `other` empty.
    Graph(Graph&& other) noexcept : Graph() { swap(other); }
    // Copy or move assignment; the strong guarantee of copy-and-swap.
    Graph& operator=(Graph other) noexcept {
        swap(other);
        return *this;
    }
    ~Graph() = default;

    // Insertions give the strong guarantee: if copying the payload or an allocation throws, the graph
    // is as before and the next insertion that succeeds returns the id this one would have.
    // Both throw std::overflow_error rather than hand out std::numeric_limits<int>::max().

    // Returns the new node id.
    int add_node(const NodeType& payload);

    // Returns the new edge id. Throws NodeNotFound carrying source_id if the graph lacks it, else
    // carrying dest_id if the graph lacks that.
    int add_edge(const EdgeType& payload, int source_id, int dest_id);

    bool node_exist(int id) const noexcept;

    // The stored payload itself, shared: changes through the handle show in every later lookup, also
    // through a const graph. Throws NodeNotFound / EdgeNotFound carrying the id. get_edge_data takes
    // constant time, get_node_data a lookup in the node table.
    std::shared_ptr<NodeType> get_node_data(int node_id) const;
    std::shared_ptr<EdgeType> get_edge_data(int edge_id) const;

    // Destinations of the node's outgoing edges in edge creation order, one entry per edge;
    // O(out-degree). Throws NodeNotFound.
    std::vector<int> get_successors(int node_id) const;

    // Sources of the node's incoming edges in ascending edge id, one entry per edge; O(in-degree).
    // Throws NodeNotFound.
    std::vector<int> get_predecessors(int node_id) const;

    // The lowest edge id from source_id to dest_id, or -1 when there is none; O(out-degree).
    int find_edge(int source_id, int dest_id) const noexcept;

    // Every simple path from `from` to `to`, both ends included, in depth-first order along the
    // successor lists; one path per combination of parallel edges. Throws NodeNotFound carrying `from`
    // if the graph lacks it; a target that the graph lacks gives no path.
    std::vector<std::vector<int>> all_paths(int from, int to) const;

    // A path of least total weight from `from` to `to` (Dijkstra), both ends included. `f` is called
    // with an edge's payload and its result truncated toward zero to an int weight. Among equally
    // light paths the search settles nodes by (distance, node id), walks edges in creation order and
    // keeps the first predecessor offering a distance. Throws std::runtime_error when either node is
    // missing or no path exists, std::invalid_argument for a weight that is negative, NaN or beyond
    // int. A total weight of int's maximum or more counts as no path.
    template <typename WeightFunction>
    std::vector<int> shortest_path(int from, int to, WeightFunction f) const;

private:
    friend struct GraphTestAccess;  // lets the container's tests reach the id counters

    // The three tables and two counters below are the graph; everything after them is derived from
    // them and only speeds up insertions and queries.
    std::map<int, Node> nodes;
    std::map<int, Edge> edges;
    std::map<int, std::vector<int>> adjacency;
    int next_node_id = 0;
    int next_edge_id = 0;

    struct OutEdge {
        int dest_id;
        int edge_id;
        const EdgeType* data;  // owned by the edge's record, which lives as long as this entry
    };

    // Per node, its outgoing edges and the sources of its incoming edges. Node ids are dense, so a
    // vector indexed by id serves; edge ids only grow, so appending keeps both lists ascending.
    struct Incidence {
        std::vector<OutEdge> out;
        std::vector<int> in_sources;
        std::vector<int>* successors;  // the node's list in `adjacency`, whose elements never move
    };
    std::vector<Incidence> incidence;

    // Edge records by id, in blocks of a fixed size, so that growing never moves a large array.
    static constexpr std::size_t edge_block_size = 1024;
    using EdgeBlock = std::array<const Edge*, edge_block_size>;
    std::vector<std::unique_ptr<EdgeBlock>> edge_blocks;

    // What shortest_path knows of a node: the least distance found so far and where it came from.
    struct Reach {
        int dist;
        int prev;
    };

    template <typename Queue, typename WeightFunction>
    std::vector<int> lightest_path(int from, int to, WeightFunction& f) const;
    template <typename Queue>
    void prefetch_upcoming(const Queue& queue, const std::vector<Reach>& reach) const noexcept;
    template <typename T>
    static void prefetch_lines(const std::vector<T>& list) noexcept;
    const Edge* edge_record(int edge_id) const noexcept;
    const Edge*& edge_slot(int edge_id);
    void swap(Graph& other) noexcept;
    static int take_id(int& counter, const char* what);
    template <typename T>
    static void reserve_one_more(std::vector<T>& v);
    template <typename Result>
    static int to_weight(const Result& result, int edge_id);
    [[noreturn]] static void refuse_weight(int edge_id, const char* why);
    template <typename NotFound>
    [[noreturn]] static void throw_not_found(int id);
};

template <typename NodeType, typename EdgeType>
Graph<NodeType, EdgeType>::Graph(const Graph& other)
    : nodes(other.nodes), next_node_id(other.next_node_id), next_edge_id(other.next_edge_id) {
    // The lists and records of `other` lie scattered; copied by hand, each loop fetches them a few
    // steps ahead. Payload pointers stay right, as the payloads are shared.
    constexpr std::size_t ahead = 8;
    const std::size_t node_count = other.incidence.size();
    incidence.reserve(node_count);
    auto source_list = other.adjacency.begin();
    for (std::size_t i = 0; i < node_count; ++i, ++source_list) {
        if (i + ahead < node_count) {
            const Incidence& later = other.incidence[i + ahead];
            prefetch_lines(later.out);
            graph_detail::prefetch(later.in_sources.data());
            graph_detail::prefetch(later.successors);
        }
        if (i + ahead / 2 < node_count) graph_detail::prefetch(other.incidence[i + ahead / 2].successors->data());
        const Incidence& record = other.incidence[i];
        std::vector<int>& successors = adjacency.emplace_hint(adjacency.end(), *source_list)->second;
        incidence.push_back(Incidence{record.out, record.in_sources, &successors});
    }

    // The edge table is rebuilt in id order from `other`'s index, which hands over each new
    // record's place for this graph's index on the way.
    edge_blocks.resize(other.edge_blocks.size());
    for (std::size_t block = 0; block < other.edge_blocks.size(); ++block) {
        if (!other.edge_blocks[block]) continue;
        const EdgeBlock& source_block = *other.edge_blocks[block];
        EdgeBlock& new_block = *(edge_blocks[block] = std::make_unique<EdgeBlock>());
        for (std::size_t slot = 0; slot < edge_block_size; ++slot) {
            if (slot + 2 * ahead < edge_block_size) graph_detail::prefetch(source_block[slot + 2 * ahead]);
            if (slot + ahead < edge_block_size && source_block[slot + ahead] != nullptr) {
                graph_detail::prefetch(source_block[slot + ahead]->data.get());
            }
            const Edge* const edge = source_block[slot];
            if (edge == nullptr) continue;
            const auto id = static_cast<int>(block * edge_block_size + slot);
            new_block[slot] = &edges.emplace_hint(edges.end(), id, *edge)->second;
        }
    }
}

template <typename NodeType, typename EdgeType>
int Graph<NodeType, EdgeType>::add_node(const NodeType& payload) {
    const int id = take_id(next_node_id, "node");
    Node node{id, std::make_shared<NodeType>(payload)};
    reserve_one_more(incidence);
    const auto node_it = nodes.emplace_hint(nodes.end(), id, std::move(node));
    std::vector<int>* successors;
    try {
        successors = &adjacency.emplace_hint(adjacency.end(), id, std::vector<int>{})->second;
    } catch (...) {
        nodes.erase(node_it);
        throw;
    }
    incidence.push_back(Incidence{{}, {}, successors});  // capacity reserved above: cannot throw
    ++next_node_id;
    return id;
}

template <typename NodeType, typename EdgeType>
int Graph<NodeType, EdgeType>::add_edge(const EdgeType& payload, int source_id, int dest_id) {
    if (!node_exist(source_id)) throw NodeNotFound(source_id);
    if (!node_exist(dest_id)) throw NodeNotFound(dest_id);
    const int id = take_id(next_edge_id, "edge");
    Incidence& source = incidence[source_id];
    Incidence& dest = incidence[dest_id];
    // The two ends' records and lists lie anywhere in memory: fetch them while the payload and the
    // record are being allocated.
    graph_detail::prefetch(&source);
    graph_detail::prefetch(&dest);
    Edge edge{id, source_id, dest_id, std::make_shared<EdgeType>(payload)};
    const EdgeType* const data = edge.data.get();
    graph_detail::prefetch(source.successors);
    graph_detail::prefetch(source.out.data() + source.out.size());
    graph_detail::prefetch(dest.in_sources.data() + dest.in_sources.size());
    reserve_one_more(*source.successors);
    reserve_one_more(source.out);
    reserve_one_more(dest.in_sources);
    const Edge*& slot = edge_slot(id);
    const auto edge_it = edges.emplace_hint(edges.end(), id, std::move(edge));

    // Every allocation is done: nothing below can throw.
    slot = &edge_it->second;
    source.successors->push_back(dest_id);
    source.out.push_back(OutEdge{dest_id, id, data});
    dest.in_sources.push_back(source_id);
    ++next_edge_id;
    return id;
}

template <typename NodeType, typename EdgeType>
bool Graph<NodeType, EdgeType>::node_exist(int id) const noexcept {
    // The node table holds exactly the ids 0 .. next_node_id - 1.
    return 0 <= id && id < next_node_id;
}

template <typename NodeType, typename EdgeType>
inline std::shared_ptr<NodeType> Graph<NodeType, EdgeType>::get_node_data(int node_id) const {
    if (!node_exist(node_id)) throw_not_found<NodeNotFound>(node_id);
    return nodes.find(node_id)->second.data;
}

template <typename NodeType, typename EdgeType>
inline std::shared_ptr<EdgeType> Graph<NodeType, EdgeType>::get_edge_data(int edge_id) const {
    const Edge* const edge = edge_record(edge_id);
    if (edge == nullptr) throw_not_found<EdgeNotFound>(edge_id);
    return edge->data;
}

template <typename NodeType, typename EdgeType>
inline std::vector<int> Graph<NodeType, EdgeType>::get_successors(int node_id) const {
    if (!node_exist(node_id)) throw_not_found<NodeNotFound>(node_id);
    // The out list holds the same destinations in the same order, and sits nearer at hand.
    const std::vector<OutEdge>& out = incidence[node_id].out;
    std::vector<int> successors(out.size());
    std::transform(out.begin(), out.end(), successors.begin(), [](const OutEdge& e) { return e.dest_id; });
    return successors;
}

template <typename NodeType, typename EdgeType>
inline std::vector<int> Graph<NodeType, EdgeType>::get_predecessors(int node_id) const {
    if (!node_exist(node_id)) throw_not_found<NodeNotFound>(node_id);
    return incidence[node_id].in_sources;
}

template <typename NodeType, typename EdgeType>
int Graph<NodeType, EdgeType>::find_edge(int source_id, int dest_id) const noexcept {
    if (!node_exist(source_id)) return -1;
    for (const OutEdge& e : incidence[source_id].out) {
        if (e.dest_id == dest_id) return e.edge_id;
    }
    return -1;
}

template <typename NodeType, typename EdgeType>
std::vector<std::vector<int>> Graph<NodeType, EdgeType>::all_paths(int from, int to) const {
    if (!node_exist(from)) throw NodeNotFound(from);
    if (from == to) return {{from}};

    // Depth-first search with an explicit stack, so that long chains cannot exhaust the call stack.
    // path[i] is the i-th node of the current path and next[i] the position in its out list that
    // the search tries next.
    std::vector<std::vector<int>> result;
    std::vector<int> path{from};
    std::vector<std::size_t> next{0};
    std::vector<char> on_path(static_cast<std::size_t>(next_node_id), false);
    on_path[from] = true;
    while (!path.empty()) {
        const std::vector<OutEdge>& out = incidence[path.back()].out;
        std::size_t& position = next.back();
        if (position == out.size()) {
            on_path[path.back()] = false;
            path.pop_back();
            next.pop_back();
            continue;
        }
        const int dest = out[position++].dest_id;
        if (on_path[dest]) continue;
        path.push_back(dest);
        if (dest == to) {
            // The search never continues past the target.
            result.push_back(path);
            path.pop_back();
        } else {
            next.push_back(0);
            on_path[dest] = true;
        }
    }
    return result;
}

template <typename NodeType, typename EdgeType>
template <typename WeightFunction>
std::vector<int> Graph<NodeType, EdgeType>::shortest_path(int from, int to, WeightFunction f) const {
    if (!node_exist(from) || !node_exist(to)) {
        throw std::runtime_error("One or both nodes not found in the graph.");
    }
    // Both queues pop in the same order; on small graphs the radix queue's fixed costs outweigh
    // what it saves.
    if (next_node_id < GRAPH_RADIX_QUEUE_MIN_NODES) return lightest_path<graph_detail::BinaryQueue>(from, to, f);
    return lightest_path<graph_detail::RadixQueue>(from, to, f);
}

template <typename NodeType, typename EdgeType>
template <typename Queue, typename WeightFunction>
std::vector<int> Graph<NodeType, EdgeType>::lightest_path(int from, int to, WeightFunction& f) const {
    constexpr int unreached = std::numeric_limits<int>::max();
    const auto node_count = static_cast<std::size_t>(next_node_id);
    std::vector<Reach> reach(node_count, Reach{unreached, -1});
    reach[from].dist = 0;

    // An entry outdated by a later, smaller distance stays queued and expands its node again when
    // popped; that lowers nothing.
    Queue queue(node_count);
    queue.push(0, from);
    while (!queue.empty()) {
        const auto [distance, node] = queue.pop();
        if (node == to) break;
        prefetch_upcoming(queue, reach);
        for (const OutEdge& e : incidence[node].out) {
            const int weight = to_weight(f(*e.data), e.edge_id);
            const int candidate = weight > unreached - distance ? unreached : distance + weight;
            Reach& r = reach[e.dest_id];
            if (candidate < r.dist) {
                r.dist = candidate;
                r.prev = node;
                queue.push(candidate, e.dest_id);
                // Reached at the popped distance, it pops before anything farther: soon.
                if (candidate == distance) graph_detail::prefetch(&incidence[e.dest_id]);
            }
        }
    }
    if (reach[to].dist == unreached) throw std::runtime_error("No path found");

    std::vector<int> path;
    for (int at = to; at != from; at = reach[at].prev) path.push_back(at);
    path.push_back(from);
    return {path.rbegin(), path.rend()};
}

// Warms the cache for the nodes that pop next, in stages that each find what they read fetched by
// the stage before: a node's record 16 pops ahead, its out list 8 ahead, and 4 ahead the payloads
// and distance entries that the out list leads to. Nodes that zero-weight edges add to the current
// distance are not in that plan; for them the record is fetched when they are queued and the out
// list when they are next.
template <typename NodeType, typename EdgeType>
template <typename Queue>
GRAPH_DETAIL_PREFETCHING void Graph<NodeType, EdgeType>::prefetch_upcoming(const Queue& queue, const std::vector<Reach>& reach) const noexcept {
    if (const int node = queue.next(); node >= 0) prefetch_lines(incidence[node].out);
    if (const int node = queue.upcoming(16); node >= 0) graph_detail::prefetch(&incidence[node]);
    if (const int node = queue.upcoming(8); node >= 0) prefetch_lines(incidence[node].out);
    if (const int node = queue.upcoming(4); node >= 0) {
        for (const OutEdge& e : incidence[node].out) {
            graph_detail::prefetch(e.data);
            graph_detail::prefetch(&reach[e.dest_id]);
        }
    }
}

template <typename NodeType, typename EdgeType>
template <typename T>
GRAPH_DETAIL_PREFETCHING void Graph<NodeType, EdgeType>::prefetch_lines(const std::vector<T>& list) noexcept {
    const char* const end = reinterpret_cast<const char*>(list.data() + list.size());
    for (const char* line = reinterpret_cast<const char*>(list.data()); line < end; line += 64) {
        graph_detail::prefetch(line);
    }
}

template <typename NodeType, typename EdgeType>
inline auto Graph<NodeType, EdgeType>::edge_record(int edge_id) const noexcept -> const Edge* {
    if (edge_id < 0) return nullptr;
    const auto block = static_cast<std::size_t>(edge_id) / edge_block_size;
    if (block >= edge_blocks.size() || !edge_blocks[block]) return nullptr;
    return (*edge_blocks[block])[static_cast<std::size_t>(edge_id) % edge_block_size];
}

// The index entry for `edge_id`, allocating its block first if needed.
template <typename NodeType, typename EdgeType>
auto Graph<NodeType, EdgeType>::edge_slot(int edge_id) -> const Edge*& {
    const auto block = static_cast<std::size_t>(edge_id) / edge_block_size;
    if (block >= edge_blocks.size()) edge_blocks.resize(block + 1);
    if (!edge_blocks[block]) edge_blocks[block] = std::make_unique<EdgeBlock>();
    return (*edge_blocks[block])[static_cast<std::size_t>(edge_id) % edge_block_size];
}

template <typename NodeType, typename EdgeType>
void Graph<NodeType, EdgeType>::swap(Graph& other) noexcept {
    nodes.swap(other.nodes);
    edges.swap(other.edges);
    adjacency.swap(other.adjacency);
    std::swap(next_node_id, other.next_node_id);
    std::swap(next_edge_id, other.next_edge_id);
    incidence.swap(other.incidence);
    edge_blocks.swap(other.edge_blocks);
}

template <typename NodeType, typename EdgeType>
int Graph<NodeType, EdgeType>::take_id(int& counter, const char* what) {
    if (counter == std::numeric_limits<int>::max()) {
        throw std::overflow_error(std::string("Graph: no ") + what + " id left");
    }
    return counter;
}

// Grows capacity geometrically ahead of a push_back, so that the push_back itself cannot throw.
template <typename NodeType, typename EdgeType>
template <typename T>
void Graph<NodeType, EdgeType>::reserve_one_more(std::vector<T>& v) {
    if (v.size() == v.capacity()) v.reserve(v.empty() ? 4 : 2 * v.size());
}

// Out of line, so that the lookups that throw stay small enough to be inlined where they are called.
template <typename NodeType, typename EdgeType>
template <typename NotFound>
void Graph<NodeType, EdgeType>::throw_not_found(int id) {
    throw NotFound(id);
}

// Out of to_weight, so that the check stays small enough to be inlined into the search loop.
template <typename NodeType, typename EdgeType>
void Graph<NodeType, EdgeType>::refuse_weight(int edge_id, const char* why) {
    throw std::invalid_argument("Weight of edge " + std::to_string(edge_id) + " is " + why);
}

template <typename NodeType, typename EdgeType>
template <typename Result>
int Graph<NodeType, EdgeType>::to_weight(const Result& result, int edge_id) {
    if constexpr (std::is_floating_point_v<Result>) {
        if (std::isnan(result)) refuse_weight(edge_id, "not a number");
        const Result truncated = std::trunc(result);
        if (truncated < 0) refuse_weight(edge_id, "negative");
        // 2^31 is exact in every floating-point type, unlike int's maximum.
        if (!(truncated < -static_cast<Result>(std::numeric_limits<int>::min()))) refuse_weight(edge_id, "beyond int");
        return static_cast<int>(truncated);
    } else if constexpr (std::is_integral_v<Result> && !std::is_same_v<Result, bool>) {
        if constexpr (std::is_signed_v<Result>) {
            if (result < 0) refuse_weight(edge_id, "negative");
        }
        if (static_cast<std::make_unsigned_t<Result>>(result) >
            static_cast<unsigned>(std::numeric_limits<int>::max())) {
            refuse_weight(edge_id, "beyond int");
        }
        return static_cast<int>(result);
    } else {
        const int weight = static_cast<int>(result);
        if (weight < 0) refuse_weight(edge_id, "negative");
        return weight;
    }
}
