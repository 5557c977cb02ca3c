#!/usr/bin/env bash
# scripts/tidy.sh [jobs]
# Runs the static checks of .clang-tidy over the sources of the two libraries, in parallel (one job a
# core unless told), from the compile database of a release configuration in build/tidy. Exits
# non-zero when any check fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

jobs=${1:-$(nproc)}
velk_require "${velk_tidy_packages[@]}"
cd "$velk_root"
cmake -S . -B build/tidy -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
run-clang-tidy -quiet -j "$jobs" -p build/tidy "$velk_root/(util/(utility|platform)|geometry/geometry)/"
