#!/usr/bin/env bash
# Sets up the machine, builds and runs every test with CTest: scripts/test.sh [release|asan|tsan|debug]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
bash scripts/setup.sh test
bash scripts/build.sh "$preset"
export QT_QPA_PLATFORM=offscreen
ctest --preset "$preset" -j "$(nproc)"
