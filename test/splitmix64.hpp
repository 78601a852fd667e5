#pragma once

// The random streams of the seeded tests: splitmix64 gives the same stream from a seed with every
// standard library, unlike the std distributions.

#include <cstdint>

class Rng {
public:
    explicit Rng(std::uint64_t seed) : state(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // bound > 0
    int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }
    bool one_in(int n) { return below(n) == 0; }

private:
    std::uint64_t state;
};
