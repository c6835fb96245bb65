#!/usr/bin/env bash
# Runs every fuzz target briefly (under a minute of fuzzing in all) over its committed inputs and fails
# on any finding. Installs clang first through install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test

source scripts/common.sh
mapfile -t targets < <(fuzz_targets)
seconds=$((48 / ${#targets[@]}))
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for target in "${targets[@]}"; do
  echo "== $target, ${seconds} s"
  status=0
  scripts/fuzz.sh "$target" "$seconds" >"$log" 2>&1 || status=$?
  grep -E '^(Done|stat::number_of_executed_units)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 80 "$log"
    echo "fuzz smoke: $target failed (status $status); its input is in build-fuzz/fuzz-findings/$target/" >&2
    exit 1
  fi
done
echo "fuzz smoke: ${#targets[@]} targets ran without a finding"
