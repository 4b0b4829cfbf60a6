#!/usr/bin/env bash
# Sets up the machine, builds Sleevix and starts it: scripts/run.sh [FILE.slx]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh" run
bash "$here/scripts/build.sh" release
exec "$here/build/release/src/app/sleevix" "$@"
