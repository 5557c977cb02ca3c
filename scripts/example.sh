#!/usr/bin/env bash
# scripts/example.sh [mesh.stl]
# Builds the release preset (without tests) and runs the example host on the mesh, passing on its
# exit status.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

velk_require "${velk_build_packages[@]}"
(
    cd "$velk_root"
    cmake --preset release -DBUILD_TESTING=OFF
    cmake --build --preset release --target velk_example
)
exec "$velk_root/build/release/examples/velk_example" "$@"
