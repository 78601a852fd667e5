#pragma once

// Internals of graph_t.hpp, not part of its interface: a portable cache hint.

// GCC 12 deletes a call to a function whose only effect is a prefetch, as if it did nothing; forced
// inline, the prefetches stay.
#if defined(__GNUC__) || defined(__clang__)
#define GRAPH_DETAIL_PREFETCHING [[gnu::always_inline]] inline
#else
#define GRAPH_DETAIL_PREFETCHING inline
#endif

namespace graph_detail {

// Asks the cache for the line at `address` ahead of its use; does nothing where the compiler has no
// such hint. Never faults, whatever the address.
GRAPH_DETAIL_PREFETCHING void prefetch(const void* address) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

}  // namespace graph_detail
