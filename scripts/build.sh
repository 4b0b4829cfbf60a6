#!/usr/bin/env bash
# Configures and builds one preset (release by default):
#   scripts/build.sh [release|debug|asan|tsan|fuzz] [TARGET...]
# SLEEVIX_WERROR=ON makes every compiler warning an error (CI sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
shift || true
cmake --preset "$preset" -DSLEEVIX_WERROR="${SLEEVIX_WERROR:-OFF}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build --preset "$preset" -j "$(nproc)" "${targets[@]}"
