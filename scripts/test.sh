#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors, and runs every test: once in the
# normal build (then makes the Debian package and tries it, and checks that other builds write the same
# bytes) and once under AddressSanitizer and UndefinedBehaviorSanitizer, with a short fuzzing run between
# the two.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -DPAVU_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

# The Debian package made from the install rules, unpacked and tried.
scripts/check-package.sh build

# pavu-run built for aarch64 (under qemu), with clang, -O3 -march=native and -O0 writes the same bytes.
scripts/cross-build-check.sh

# A short run of every fuzz target (clang, libFuzzer) over its committed inputs and a little more.
scripts/fuzz-smoke.sh

cmake -S . -B build-sanitize -DPAVU_WERROR=ON -DPAVU_SANITIZE=ON -DPAVU_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize && ctest --output-on-failure -j"$jobs")

