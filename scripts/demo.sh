#!/usr/bin/env bash
# Installs what building and running the programs needs (not the test toolchain), builds the programs
# without the tests and benchmarks, and predicts the bundled sample meeting days with pavu-run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DPAVU_BUILD_TESTS=OFF -DPAVU_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
mkdir -p build/sample-output
build/bin/pavu-run --data samples/ --out build/sample-output/ --all
echo
echo "The report files (S<code>.SHO, appended to at every run) and the betting files (K<code>.003) of the"
echo "sample days are in $(pwd)/build/sample-output/:"
ls -l build/sample-output/
