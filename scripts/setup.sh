#!/usr/bin/env bash
# Installs the Debian packages Sleevix needs, by what is to be done:
#   scripts/setup.sh [run|test|fuzz|package|all]     (all when no profile is named)
#   run   build the program and run it             (scripts/run.sh)
#   test  that, and build and run every test and benchmark (scripts/test.sh)
#   fuzz  build the libFuzzer targets with clang   (.ci/run's fuzz step)
#   package  build and check the Debian package    (scripts/check-package.sh)
# Safe to run again: apt-get is called only for packages that are missing.
set -euo pipefail

profile="${1:-all}"

# Building and running the program: every profile needs these.
RUN=(
  # compilers and build tools (pkg-config: Qt's CMake files look for xkbcommon with it)
  build-essential cmake ninja-build pkg-config
  # Qt (libgl-dev: required by Qt's GUI CMake package) and the X11 client library
  # the status bar's lock-key indicators ask
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins libqt6svg6 libgl-dev libx11-dev
  # PNG export writes its rows through libpng; JPEGs decode through libjpeg
  # (also the thumbnail benchmark's reference)
  libpng-dev libjpeg-dev
  # music files' tags and lengths for track lists (linked dynamically)
  libtag1-dev
  # the metric twins of the fonts labels name, used by the renderer and its tests
  fonts-liberation fonts-dejavu-core
  # the toolkit's Wayland platform: without it a Wayland-only session cannot start the program
  qt6-wayland
)

# The tests, the benchmarks and the format check, on top of RUN.
TEST=(
  # tests, the format check and the lint (.clang-tidy, CONTRIBUTING.md)
  libgtest-dev clang-format clang-tidy
  # the manual page's test reads it with man and lexgrog
  man-db groff-base
  # the desktop files' validators and the MIME database the sniffing test builds
  # (gio asks it)
  appstream desktop-file-utils shared-mime-info libglib2.0-bin
  # a headless Wayland compositor for the Wayland test (skipped without it)
  weston
  # the print tests render the printed PDF when ghostscript is there; the PNG
  # export benchmark compares with poppler
  ghostscript poppler-utils
  # label-sheet template files: the stock tests and benchmark read them where
  # they are installed (the tests that need them skip without them)
  glabels-data
)

# The fuzz preset, on top of RUN: clang with libFuzzer and the sanitizer runtimes.
FUZZ=(
  clang libclang-rt-dev
)

# The Debian package, on top of RUN: cpack's dependency list (dpkg-shlibdeps)
# and the package check.
PACKAGE=(
  dpkg-dev lintian
)

case "$profile" in
  run) PACKAGES=("${RUN[@]}") ;;
  test) PACKAGES=("${RUN[@]}" "${TEST[@]}") ;;
  fuzz) PACKAGES=("${RUN[@]}" "${FUZZ[@]}") ;;
  package) PACKAGES=("${RUN[@]}" "${PACKAGE[@]}") ;;
  all) PACKAGES=("${RUN[@]}" "${TEST[@]}" "${FUZZ[@]}" "${PACKAGE[@]}") ;;
  *)
    echo "usage: scripts/setup.sh [run|test|fuzz|package|all]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
