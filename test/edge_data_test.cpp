/*
 * Exercises the edge payload, EdgeData with its decorators, first alone and then stored in a
 * graph. A payload is a value: it owns its string and its decorators' fields, so writes to a copy
 * or to the source text do not reach it. Inside a graph the stored payload is reached through the
 * handle that get_edge_data returns, and only writes through that handle change it. Tests that use
 * GENERATE rerun their whole body for each generated value.
 */
#include <catch2/catch_test_macros.hpp>
#include <catch2/generators/catch_generators.hpp>

#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <type_traits>

#include "edge_data.hpp"
#include "fixtures.hpp"
#include "graph_t.hpp"
#include "route_length.hpp"

namespace {

// A second decorator, to see EdgeData combine more than one.
class Priority {
public:
    void set_priority(int value) { priority = value; }
    int get_priority() const { return priority; }

private:
    int priority = 0;
};

// Decorators that record the order in which they are built.
std::string construction_order;
// The tag makes each Marker a distinct type, which EdgeData needs here because a class cannot name
// the same direct base twice.
template <char Tag>
struct Marker {
    Marker() { construction_order += Tag; }
};

}  // namespace

TEST_CASE("a new payload has an empty string and route length 0") {
    // Built over garbage, so that a member left uninitialised shows.
    alignas(Route) unsigned char storage[sizeof(Route)];
    // With every bit set a double is NaN, which compares unequal to 0.0, so a length nobody
    // initialised fails the check below.
    std::memset(storage, 0xff, sizeof storage);
    // No parentheses after Route: `new Route()` may zero the memory before construction and so
    // hide a missing initialiser.
    Route* fresh = new (storage) Route;
    REQUIRE(fresh->get_string().empty());
    REQUIRE(fresh->get_length() == 0.0);
    // Placement new has no matching delete; the destructor must be called by hand to release what
    // the string member owns.
    fresh->~Route();

    REQUIRE(RouteLength{}.get_length() == 0.0);
    REQUIRE(EdgeData<>{}.get_string().empty());
}

TEST_CASE("the last set_string and set_length hold, whatever their order") {
    // The extremes would not survive a narrower type: as a float, 1e308 becomes infinity and
    // denorm_min becomes 0. No arithmetic is done on the value, so exact comparison is right.
    const double length = GENERATE(0.0, -7.5, 0.1, 1e308, std::numeric_limits<double>::denorm_min(),
                                   -std::numeric_limits<double>::infinity());
    CAPTURE(length);
    Route r;
    r.set_string("msg-ab");
    r.set_length(1.0);
    r.set_length(length);
    r.set_string("msg-cd");
    REQUIRE(r.get_string() == "msg-cd");
    REQUIRE(r.get_length() == length);
}

TEST_CASE("a payload keeps its own copy of the string it was given") {
    Route r;
    std::string text = "msg-ab";
    r.set_string(text);
    text = "changed";
    std::string read = r.get_string();
    read += " and changed again";
    REQUIRE(r.get_string() == "msg-ab");
}

TEST_CASE("copied and assigned payloads share nothing with their source") {
    const bool by_assignment = GENERATE(false, true);
    CAPTURE(by_assignment);
    Route source = route("msg-ab", 1.0);
    std::optional<Route> other;
    if (by_assignment) {
        // Both members start out different from the source, so an assignment that skips either one
        // is noticed.
        other.emplace(route("old", 9.0));
        *other = source;
    } else {
        other.emplace(source);
    }
    REQUIRE(other->get_string() == "msg-ab");
    REQUIRE(other->get_length() == 1.0);

    other->set_string("other");
    other->set_length(2.0);
    REQUIRE(source.get_string() == "msg-ab");
    REQUIRE(source.get_length() == 1.0);

    source.set_string("source");
    source.set_length(3.0);
    REQUIRE(other->get_string() == "other");
    REQUIRE(other->get_length() == 2.0);
}

TEST_CASE("each decorator in the pack is a public base, built in pack order") {
    using Combined = EdgeData<RouteLength, Priority>;
    STATIC_REQUIRE(std::is_base_of_v<RouteLength, Combined>);
    STATIC_REQUIRE(std::is_base_of_v<Priority, Combined>);
    // is_base_of holds for private bases too; only a public base takes a derived pointer.
    STATIC_REQUIRE(std::is_convertible_v<Combined*, RouteLength*>);
    STATIC_REQUIRE(std::is_convertible_v<Combined*, Priority*>);

    Combined payload;
    payload.set_priority(7);
    payload.set_string("msg-ab");
    payload.set_length(2.5);
    // Copied while the priority is 7; the later change to 8 must not show in it.
    const Combined copy = payload;
    payload.set_priority(8);
    REQUIRE(copy.get_priority() == 7);
    REQUIRE(copy.get_length() == 2.5);
    REQUIRE(copy.get_string() == "msg-ab");

    construction_order.clear();
    { EdgeData<Marker<'1'>, Marker<'2'>> forward; }
    { EdgeData<Marker<'2'>, Marker<'1'>> backward; }
    // Bases are constructed in the order they are listed: forward appends 1 then 2, backward 2
    // then 1.
    REQUIRE(construction_order == "1221");
}

TEST_CASE("an edge payload changes through its handle, not through a copy taken out") {
    Graph<std::string, Route> g;
    const int a = g.add_node("A");
    const int b = g.add_node("B");
    Route given = route("msg-ab", 1.0);
    const int ab = g.add_edge(given, a, b);
    // The edge already exists, so this alters only the caller's object and the graph still reads
    // "msg-ab" and 1.0.
    given.set_string("changed");
    given.set_length(5.0);
    REQUIRE(g.get_edge_data(ab)->get_string() == "msg-ab");
    REQUIRE(g.get_edge_data(ab)->get_length() == 1.0);

    Route taken = *g.get_edge_data(ab);
    taken.set_string("copy");
    taken.set_length(2.0);
    REQUIRE(g.get_edge_data(ab)->get_string() == "msg-ab");
    REQUIRE(g.get_edge_data(ab)->get_length() == 1.0);

    g.get_edge_data(ab)->set_string("through the handle");
    g.get_edge_data(ab)->set_length(3.0);
    REQUIRE(g.get_edge_data(ab)->get_string() == "through the handle");
    REQUIRE(g.get_edge_data(ab)->get_length() == 3.0);
}
