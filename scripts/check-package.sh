#!/usr/bin/env bash
# Builds the Debian package from build/release (`cpack -G DEB`), checks it with
# lintian (no error), installs it on this machine, runs the installed program
# (--version, an --export of an example), removes it and checks that nothing
# it installed is left. Needs root or sudo, and scripts/setup.sh package.
#   scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if dpkg-query -W -f='${Status}' sleevix 2>/dev/null | grep -q "install ok installed"; then
  echo "sleevix is already installed here; remove it first" >&2
  exit 1
fi
rm -f "$build"/sleevix_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/sleevix_*.deb)"
dpkg-deb -I "$deb" | grep -E '^ (Depends|Recommends):'

# lintian fails on an error (warnings do not fail it); all are listed.
lintian --tag-display-limit 0 "$deb"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' >"$work/files"

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get install -y -qq "./$deb" >/dev/null
installed_rc=0
(
  set -e
  version="$(/usr/bin/sleevix --version)"
  echo "installed: $version"
  # Away from the build tree, on the offscreen platform as a server would.
  cd "$work"
  QT_QPA_PLATFORM=offscreen /usr/bin/sleevix --export "$work/cd_front.png" \
    "$OLDPWD/examples/cd_front.slx" --dpi 50
  test -s "$work/cd_front.png"
  test "$(head -c 8 "$work/cd_front.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a
  while read -r f; do test -e "$f"; done <"$work/files"
) || installed_rc=$?
$SUDO apt-get remove -y -qq sleevix >/dev/null
if [ "$installed_rc" -ne 0 ]; then
  echo "the installed package did not work" >&2
  exit 1
fi

left=()
while read -r f; do
  if [ -e "$f" ] || [ -L "$f" ]; then left+=("$f"); fi
done <"$work/files"
if [ "${#left[@]}" -gt 0 ]; then
  echo "left after removal: ${left[*]}" >&2
  exit 1
fi
echo "package: $(basename "$deb") built, lint-clean of errors, installed, ran and removed ($(wc -l <"$work/files") files)"
