#!/usr/bin/env bash
# scripts/fuzz.sh [seconds] [jobs]
# Builds the fuzz preset and runs every fuzzing target for the given time (5 seconds unless named)
# with a fixed seed, a limit of 1 GiB and 10 seconds an input, at most `jobs` (default 1) at once.
# The readers' targets start from the valid files velk_fuzz_seeds writes; what a target learns is
# kept in build/fuzz-run/corpus/<target>, and a finding is left beside it as crash-*, timeout-*,
# oom-* or leak-*. Fails when any target fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

seconds=${1:-5}
jobs=${2:-1}
velk_require "${velk_fuzz_packages[@]}"

cd "$velk_root"
cmake --preset fuzz
cmake --build --preset fuzz
run=build/fuzz-run
mkdir -p "$run/corpus" "$run/logs"
build/fuzz/fuzz/velk_fuzz_seeds "$run/seeds"

# run_target NAME: one target's run, its log in build/fuzz-run/logs/NAME.log.
run_target() {
    local name=$1 corpus=$run/corpus/$1 seeds=$run/seeds/$1
    mkdir -p "$corpus" "$seeds"
    if build/fuzz/fuzz/"$name" -seed=1 -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=10 \
        -artifact_prefix="$run/$name-" -print_final_stats=1 "$corpus" "$seeds" >"$run/logs/$name.log" 2>&1; then
        echo "$name: $(grep -a -E '^stat::number_of_executed_units' "$run/logs/$name.log" | awk '{print $2}') runs"
    else
        echo "$name: FAILED, see $run/logs/$name.log" >&2
        return 1
    fi
}
export -f run_target
export run seconds

find build/fuzz/fuzz -maxdepth 1 -type f -name '*Fuzzer' -printf '%f\n' | sort |
    xargs -P "$jobs" -I{} bash -c 'run_target {}'
