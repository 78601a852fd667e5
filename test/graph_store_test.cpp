#include <catch2/catch_test_macros.hpp>
#include <catch2/generators/catch_generators.hpp>

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "fixtures.hpp"
#include "graph_t.hpp"
#include "graph_test_access.hpp"

namespace {

// Counts down the allocations left until one fails; 0 means none is armed. Every form of operator new
// counts, so that the container may allocate through any of them.
long allocations_before_failure = 0;

// Null when the armed failure is due or malloc fails.
void* allocate(std::size_t size, std::size_t alignment) noexcept {
    if (allocations_before_failure > 0 && --allocations_before_failure == 0) return nullptr;
    if (size == 0) size = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    // aligned_alloc takes only sizes that are a multiple of the alignment.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* allocate_or_throw(std::size_t size, std::size_t alignment) {
    if (void* p = allocate(size, alignment)) return p;
    throw std::bad_alloc();
}

std::size_t bytes(std::align_val_t alignment) { return static_cast<std::size_t>(alignment); }

}  // namespace

// Replaced so that the tests can make any single allocation inside an insertion fail. All forms are
// replaced and all take from malloc and give back to free: the standard library may allocate through
// one form and free through another (std::stable_sort takes its buffer from the nothrow form), and one
// form left to the sanitizer's own allocator would make it report a mismatch. This executable thus
// loses the sanitizer's check that new pairs with delete and new[] with delete[]; test_rvk keeps it.
void* operator new(std::size_t size) { return allocate_or_throw(size, 0); }
void* operator new[](std::size_t size) { return allocate_or_throw(size, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate_or_throw(size, bytes(alignment)); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate_or_throw(size, bytes(alignment)); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, bytes(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, bytes(alignment));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// A payload that offers nothing but a copy constructor, and whose copy fails while `copies_fail`.
struct CopyFailure {};
bool copies_fail = false;

class Fragile {
public:
    explicit Fragile(std::string text) : text_(std::move(text)) {}
    Fragile(const Fragile& other) : text_(other.text_) {
        if (copies_fail) throw CopyFailure{};
    }
    Fragile& operator=(const Fragile&) = delete;
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

template <typename G>
std::string shape(const G& g) {
    return GraphTestAccess::shape(g);
}

// Insertions into the diamond graph that reach different lists: d has no outgoing edges and a no
// incoming ones, so d -> a has to grow empty lists.
struct Insertion {
    const char* what;
    bool node;
    int source, dest;
};
const Insertion insertions[] = {
    {"a node", true, 0, 0},
    {"an edge out of a node without outgoing edges", false, 3, 0},
    {"a parallel edge", false, 0, 1},
    {"a self-loop", false, 3, 3},
};

template <typename G, typename Payload>
int insert(G& g, const Insertion& insertion, const Payload& payload) {
    return insertion.node ? g.add_node(payload) : g.add_edge(payload, insertion.source, insertion.dest);
}

std::string payload_of(const std::string& s) { return s; }
std::string payload_of(const Fragile& f) { return f.text(); }

template <typename G>
std::string stored_payload(const G& g, const Insertion& insertion, int id) {
    return insertion.node ? payload_of(*g.get_node_data(id)) : payload_of(*g.get_edge_data(id));
}

}  // namespace

TEST_CASE("node and edge ids count separately from 0 in call order") {
    Graph<std::string, std::string> g;
    REQUIRE_FALSE(g.node_exist(0));
    for (int expected = 0; expected < 4; ++expected) REQUIRE(g.add_node("n") == expected);
    REQUIRE(g.add_edge("e", 0, 1) == 0);
    REQUIRE(g.add_edge("e", 1, 2) == 1);
    REQUIRE(g.add_node("n") == 4);
    REQUIRE(g.add_edge("e", 4, 0) == 2);
}

TEST_CASE("each graph hands out its own ids") {
    Graph<std::string, std::string> first;
    Graph<std::string, std::string> second;
    first.add_node("A");
    first.add_node("B");
    first.add_edge("ab", 0, 1);
    REQUIRE(second.add_node("A") == 0);
    REQUIRE(second.add_node("B") == 1);
    REQUIRE(second.add_edge("ab", 0, 1) == 0);
    REQUIRE(first.add_node("C") == 2);
    REQUIRE(first.add_edge("bc", 1, 2) == 1);
}

TEST_CASE("node_exist holds exactly for the ids that add_node returned") {
    const auto [id, exists] = GENERATE(table<int, bool>({{0, true},
                                                          {3, true},
                                                          {-1, false},
                                                          {4, false},
                                                          {5, false},
                                                          {INT_MIN, false},
                                                          {INT_MAX, false}}));
    CAPTURE(id);
    const auto f = make_diamond<std::string>();
    REQUIRE(f.g.node_exist(id) == exists);
}

TEST_CASE("a failed add_edge names the missing end, source first, and changes nothing") {
    const auto row = GENERATE(table<int, int, int>({{9, 0, 9},
                                                    {0, 9, 9},
                                                    {8, 9, 8},
                                                    {-1, 0, -1},
                                                    {0, -1, -1},
                                                    {4, 0, 4},
                                                    {0, 4, 4},
                                                    {-1, 4, -1},
                                                    {INT_MIN, INT_MAX, INT_MIN},
                                                    {0, INT_MAX, INT_MAX}}));
    const int source = std::get<0>(row);
    const int dest = std::get<1>(row);
    CAPTURE(source, dest);
    auto f = make_diamond<std::string>();
    const std::string before = shape(f.g);

    REQUIRE(carried_id<NodeNotFound>([&] { f.g.add_edge("msg", source, dest); }) == std::get<2>(row));
    REQUIRE(shape(f.g) == before);
    REQUIRE(f.g.add_edge("msg-ad", f.a, f.d) == 4);
}

TEST_CASE("self-loops and parallel edges each get their own id and successor entry") {
    Graph<std::string, std::string> g;
    const int a = g.add_node("A");
    const int b = g.add_node("B");
    REQUIRE(g.add_edge("loop", a, a) == 0);
    REQUIRE(g.add_edge("ab", a, b) == 1);
    REQUIRE(g.add_edge("ab", a, b) == 2);
    REQUIRE(g.add_edge("loop", a, a) == 3);
    REQUIRE(g.get_successors(a) == Ids{a, b, b, a});
    REQUIRE(g.get_successors(b).empty());
    REQUIRE(g.get_edge_data(1) != g.get_edge_data(2));
    REQUIRE(g.get_edge_data(0) != g.get_edge_data(3));
}

TEST_CASE("the graph stores its own copy of each payload") {
    Graph<std::string, std::string> g;
    std::string node_text = "A";
    std::string edge_text = "msg";
    const int a = g.add_node(node_text);
    const int twin = g.add_node(node_text);
    const int ab = g.add_edge(edge_text, a, twin);
    const int parallel = g.add_edge(edge_text, a, twin);

    node_text = "changed";
    edge_text = "changed";
    REQUIRE(*g.get_node_data(a) == "A");
    REQUIRE(*g.get_edge_data(ab) == "msg");

    // Equal payloads still make separate objects.
    *g.get_node_data(a) = "A changed";
    *g.get_edge_data(ab) = "msg changed";
    REQUIRE(*g.get_node_data(twin) == "A");
    REQUIRE(*g.get_edge_data(parallel) == "msg");
}

TEST_CASE("a payload type needs nothing but a copy constructor") {
    STATIC_REQUIRE_FALSE(std::is_default_constructible_v<Fragile>);
    STATIC_REQUIRE_FALSE(std::is_copy_assignable_v<Fragile>);
    STATIC_REQUIRE(std::is_copy_constructible_v<Fragile>);

    // Every operation, so that one needing more of the payload fails to compile.
    auto f = make_diamond<Fragile>();
    Graph<Fragile, Fragile> copy(f.g);
    Graph<Fragile, Fragile> moved(std::move(copy));
    Graph<Fragile, Fragile> assigned;
    assigned = moved;
    REQUIRE(assigned.node_exist(f.d));
    REQUIRE(assigned.get_node_data(f.a)->text() == "A");
    REQUIRE(assigned.get_edge_data(0)->text() == "msg-ab");
    REQUIRE(assigned.get_successors(f.a) == Ids{f.b, f.c});
    REQUIRE(assigned.get_predecessors(f.d) == Ids{f.b, f.c});
    REQUIRE(assigned.find_edge(f.c, f.d) == 3);
    REQUIRE(assigned.all_paths(f.a, f.d).size() == 2);
    REQUIRE(assigned.shortest_path(f.a, f.d, [](const Fragile&) { return 1; }) == Ids{f.a, f.b, f.d});
}

TEST_CASE("an insertion whose payload copy throws leaves the graph as it was") {
    for (const Insertion& insertion : insertions) {
        INFO("inserting " << insertion.what);
        auto f = make_diamond<Fragile>();
        const std::string before = shape(f.g);

        copies_fail = true;
        REQUIRE_THROWS_AS(insert(f.g, insertion, Fragile("refused")), CopyFailure);
        copies_fail = false;

        REQUIRE(shape(f.g) == before);
        REQUIRE(insert(f.g, insertion, Fragile("accepted")) == 4);
        REQUIRE(stored_payload(f.g, insertion, 4) == "accepted");
    }
}

TEST_CASE("an insertion whose allocation fails leaves the graph as it was") {
    for (const Insertion& insertion : insertions) {
        INFO("inserting " << insertion.what);
        auto undisturbed = make_diamond<std::string>();
        insert(undisturbed.g, insertion, std::string("inserted without trouble"));

        // Fail the first allocation, then the second, and so on, each time in a fresh graph since a
        // failed attempt may leave spare capacity behind, until the insertion makes fewer allocations
        // than the count armed.
        for (long n = 1;; ++n) {
            CAPTURE(n);
            REQUIRE(n < 100);
            auto f = make_diamond<std::string>();
            const std::string before = shape(f.g);
            const std::string attempted = "attempted, and long enough to need the heap";
            int id = -1;
            bool threw = false;
            allocations_before_failure = n;
            try {
                id = insert(f.g, insertion, attempted);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            const bool failure_came = allocations_before_failure == 0;
            allocations_before_failure = 0;

            if (threw) {
                REQUIRE(shape(f.g) == before);
                REQUIRE(insert(f.g, insertion, std::string("inserted without trouble")) == 4);
                REQUIRE(stored_payload(f.g, insertion, 4) == "inserted without trouble");
            } else {
                // Either allocation n never came, or it came through a nothrow form whose caller
                // coped without the memory; the insertion must be whole either way.
                REQUIRE(id == 4);
                REQUIRE(stored_payload(f.g, insertion, 4) == attempted);
            }
            REQUIRE(shape(f.g) == shape(undisturbed.g));
            if (!failure_came) {
                // The insertion allocates, so some allocation of it has failed.
                REQUIRE(n > 1);
                break;
            }
        }
    }
}

TEST_CASE("ids stop one short of int's maximum") {
    auto f = make_diamond<std::string>();

    SECTION("node ids") {
        GraphTestAccess::set_next_node_id(f.g, INT_MAX);
        const std::string before = shape(f.g);
        REQUIRE_THROWS_AS(f.g.add_node("one too many"), std::overflow_error);
        REQUIRE(shape(f.g) == before);
        // The edge counter is not the one that ran out.
        REQUIRE(f.g.add_edge("msg-ad", f.a, f.d) == 4);

        // The counter now skips ids the tables never held, so only the new node is looked at.
        GraphTestAccess::set_next_node_id(f.g, INT_MAX - 1);
        REQUIRE(f.g.add_node("last") == INT_MAX - 1);
        REQUIRE(*f.g.get_node_data(INT_MAX - 1) == "last");
        REQUIRE_THROWS_AS(f.g.add_node("one too many"), std::overflow_error);
        REQUIRE(GraphTestAccess::next_node_id(f.g) == INT_MAX);
    }

    SECTION("edge ids") {
        GraphTestAccess::set_next_edge_id(f.g, INT_MAX - 1);
        REQUIRE(f.g.add_edge("last", f.d, f.a) == INT_MAX - 1);
        REQUIRE(f.g.find_edge(f.d, f.a) == INT_MAX - 1);
        REQUIRE(*f.g.get_edge_data(INT_MAX - 1) == "last");

        const std::string before = shape(f.g);
        REQUIRE_THROWS_AS(f.g.add_edge("one too many", f.d, f.a), std::overflow_error);
        REQUIRE(shape(f.g) == before);
        // The node counter is not the one that ran out.
        REQUIRE(f.g.add_node("E") == 4);
    }
}

TEST_CASE("payload handles outlive their graph") {
    std::shared_ptr<std::string> node;
    std::shared_ptr<std::string> edge;
    {
        const auto f = make_diamond<std::string>();
        node = f.g.get_node_data(f.a);
        edge = f.g.get_edge_data(0);
    }
    REQUIRE(*node == "A");
    REQUIRE(*edge == "msg-ab");
    // The graph let go of its share when it ended.
    REQUIRE(node.use_count() == 1);
    REQUIRE(edge.use_count() == 1);
}
