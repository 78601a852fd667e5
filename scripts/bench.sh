#!/usr/bin/env bash
# Builds the benchmarks optimised in build-bench/ (no tests, no sanitizers) and runs them; arguments go
# to graph_bench (--benchmark_filter=REGEX, --benchmark_repetitions=N, --benchmark_min_time=SECONDS ...).
# Installs what is missing first, Boost.Graph included: the baseline the container is compared with.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh libboost-graph-dev >&2
cmake --preset bench >&2
cmake --build --preset bench --parallel "$(nproc)" >&2
exec build-bench/bench/graph_bench "$@"
