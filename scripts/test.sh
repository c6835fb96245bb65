#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors, and runs every test (what CI
# runs): ctest in the normal build; the Debian package made from a clean build folder, checked and
# installed into a fresh Debian system; the check that other builds write the same bytes; a short
# fuzzing run; and ctest again under AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/test.sh            all of it
#   scripts/test.sh --quick    only the build and ctest, without the X server tests (seconds once built)
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac
scripts/install-deps.sh --test
jobs=$(nproc)
started=$SECONDS
stage() { echo "== $* ($((SECONDS - started)) s)"; }

# The tests and benchmarks are named, so that a build folder configured without them (scripts/demo.sh)
# gets them back.
stage "build and ctest"
cmake -S . -B build -DPAVU_WERROR=ON -DPAVU_BUILD_TESTS=ON -DPAVU_BUILD_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
# A quick run leaves out the tests on a real X server (label x11), which take most of its time.
if [ "$quick" -eq 0 ]; then
  (cd build && ctest --output-on-failure -j"$jobs")
else
  (cd build && ctest --output-on-failure -j"$jobs" -LE x11)
  exit 0
fi

stage "the Debian package"
scripts/check-package.sh build-package

stage "the cross-build check"
scripts/cross-build-check.sh

stage "fuzzing"
scripts/fuzz-smoke.sh

stage "the sanitizer build and ctest"
cmake -S . -B build-sanitize -DPAVU_WERROR=ON -DPAVU_SANITIZE=ON -DPAVU_BUILD_TESTS=ON -DPAVU_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize && ctest --output-on-failure -j"$jobs")
stage "every test passed"
