#!/usr/bin/env bash
# Prints, per size, the ratio of the medians of each compared pair of graph_bench cases: the
# container's time over its baseline's (Boost.Graph, a plain DFS, or the plain-vector floor of a
# query), so 2.00 means twice as slow. The pairs only compare within one run on one core; pin it:
#
#   taskset -c N scripts/bench_ratios.sh [graph_bench arguments]
#
# Runs graph_bench through scripts/bench.sh (which installs and builds what is missing) with 5
# interleaved repetitions; arguments go to graph_bench after those and so override them
# (--benchmark_filter=REGEX, --benchmark_repetitions=N, --benchmark_min_time=SECONDS ...).
# `scripts/bench_ratios.sh --json=FILE` reads an earlier run's report instead, one written with
# --benchmark_out=FILE --benchmark_out_format=json.
set -euo pipefail

if [[ $# -gt 0 && $1 == --json=* ]]; then
    json=${1#--json=}
    [ -r "$json" ] || { echo "bench_ratios: cannot read $json" >&2; exit 1; }
else
    cd "$(dirname "$0")/.."
    json=$(mktemp)
    trap 'rm -f "$json"' EXIT
    [ "$(nproc)" -eq 1 ] || echo "bench_ratios: not pinned to one core; the ratios will be unsteady" >&2
    # The benchmark's own table goes to stderr, so that stdout holds the ratios alone.
    bash scripts/bench.sh --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
        --benchmark_display_aggregates_only=true "$@" \
        --benchmark_out="$json" --benchmark_out_format=json >&2
fi

# The JSON report has one key per line and closes each run's object on a line of its own.
awk '
function pair(ours, baseline, what) { pairs++; our[pairs] = ours; base[pairs] = baseline; label[pairs] = what }
BEGIN {
    pair("BM_shortest_path", "BM_shortest_path_boost", "shortest_path / Boost Dijkstra, weights 1..100")
    pair("BM_shortest_path_w0_2", "BM_shortest_path_w0_2_boost", "shortest_path / Boost Dijkstra, weights 0..2")
    pair("BM_build_fresh", "BM_build_fresh_boost", "build into fresh memory / Boost")
    pair("BM_build", "BM_build_boost", "build on a reused heap / Boost")
    pair("BM_copy", "BM_copy_boost", "copy / Boost")
    pair("BM_get_edge_data", "BM_get_edge_data_plain_vector", "get_edge_data / handle from a vector")
    pair("BM_get_successors", "BM_get_successors_plain_vector", "get_successors / list from a vector")
    pair("BM_all_paths", "BM_all_paths_plain_dfs", "all_paths / plain DFS (size: paths)")
    ns["ns"] = 1; ns["us"] = 1e3; ns["ms"] = 1e6; ns["s"] = 1e9
}
/^ *"[^"]+": / {
    key = $0; sub(/^ *"/, "", key); sub(/".*/, "", key)
    value = $0; sub(/^ *"[^"]+": */, "", value); sub(/,$/, "", value); gsub(/"/, "", value)
    field[key] = value
    next
}
/^ *},?$/ { record(); split("", field) }
# A run name is family/size[/iterations:N][/manual_time]. With one repetition there is no median
# aggregate, and the single run stands for it.
function record(   part, run, time) {
    if (!("real_time" in field) || !("run_name" in field)) return
    split(field["run_name"], part, "/")
    run = part[1] SUBSEP part[2]
    if (!(run in seen)) { seen[run] = 1; sizes[part[1]] = sizes[part[1]] " " part[2] }
    time = field["real_time"] * ns[field["time_unit"]]
    if (field["run_type"] == "iteration") single[run] = time
    if (field["aggregate_name"] == "median") median[run] = time
    if (repetitions == "") repetitions = field["repetitions"]
}
function middle(run) { return run in median ? median[run] : single[run] }
function shown(t) {
    if (t >= 1e6) return sprintf("%.1f ms", t / 1e6)
    if (t >= 1e3) return sprintf("%.1f us", t / 1e3)
    return sprintf("%.1f ns", t)
}
END {
    printf "%-48s %7s %11s %11s %6s\n", "ours / baseline, medians of repetitions: " repetitions, "size", "ours", "baseline", "ratio"
    for (p = 1; p <= pairs; p++) {
        n = split(sizes[our[p]], size, " ")
        # Interleaved runs report their sizes in any order.
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && size[j - 1] + 0 > size[j] + 0; j--) { t = size[j]; size[j] = size[j - 1]; size[j - 1] = t }
        for (i = 1; i <= n; i++) {
            a = our[p] SUBSEP size[i]; b = base[p] SUBSEP size[i]
            if (!(b in seen) || middle(b) <= 0) continue
            printf "%-48s %7s %11s %11s %6.2f\n", label[p], size[i], shown(middle(a)), shown(middle(b)), middle(a) / middle(b)
            printed++
        }
    }
    if (!printed) { print "bench_ratios: no compared pair in the report" > "/dev/stderr"; exit 1 }
}' "$json"
