#!/usr/bin/env bash
# Checks that every C++ source in the tree follows .clang-format; with --fix, rewrites the
# files that do not. Exits 1 and lists the files when any is off.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! out="$(clang-format --dry-run -Werror "${files[@]}" 2>&1)"; then
  printf 'Not formatted (run scripts/check-format.sh --fix):\n'
  grep -oE '^[^:]+\.(cpp|h):' <<<"$out" | sort -u | sed 's/:$//; s/^/  /'
  exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
