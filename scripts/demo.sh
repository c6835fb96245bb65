#!/usr/bin/env bash
# Installs what is needed, builds, and predicts the bundled sample meeting days with pavu-run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)"
mkdir -p build/sample-output
build/bin/pavu-run --data samples/ --out build/sample-output/ --all
echo
echo "The report files (S<code>.SHO, appended to at every run) and the betting files (K<code>.003) of the"
echo "sample days are in $(pwd)/build/sample-output/:"
ls -l build/sample-output/
