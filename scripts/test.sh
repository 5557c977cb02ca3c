#!/usr/bin/env bash
# scripts/test.sh [preset]
# Configures, builds and runs the tests of one preset (release unless named): debug, release, asan,
# tsan or windows.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

preset=${1:-release}
case $preset in
    debug | release | asan | tsan) velk_require "${velk_test_packages[@]}" ;;
    windows) velk_require "${velk_windows_packages[@]}" ;;
    *)
        echo "error: unknown preset '$preset'; one of debug, release, asan, tsan, windows" >&2
        exit 2
        ;;
esac

cd "$velk_root"
cmake --preset "$preset" -DBUILD_TESTING=ON
cmake --build --preset "$preset"
ctest --preset "$preset" --parallel "$(nproc)"
