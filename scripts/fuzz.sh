#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz,
# and runs one target over its committed inputs.
#
#   scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]
#
# TARGET is one of the targets listed in tests/fuzz/fuzz_targets.h. SECONDS (default 60) bounds the run. Extra
# options go to libFuzzer as they are, e.g. -fork=2 for two processes, or -runs=N to stop after N inputs.
# New inputs are kept in build-fuzz/fuzz-corpus/TARGET; a finding stops the run with a non-zero status and
# leaves its input in build-fuzz/fuzz-findings/TARGET/. Copy such an input to
# tests/fuzz/regressions/TARGET/ so that the ordinary tests replay it; while its fault is not mended, list
# it in tests/fuzz/regressions/open_findings.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/common.sh
mapfile -t targets < <(fuzz_targets)
usage() {
  echo "usage: scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]  (TARGET: ${targets[*]})" >&2
  exit 2
}
[ $# -ge 1 ] || usage
target=$1
shift
[[ " ${targets[*]} " == *" $target "* ]] || usage
seconds=60
if [ $# -ge 1 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi

build=${PAVU_FUZZ_BUILD:-build-fuzz}
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPAVU_FUZZ=ON -DPAVU_SANITIZE=ON -DPAVU_BUILD_GUI=OFF -DPAVU_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "$target" >/dev/null

work_corpus=$build/fuzz-corpus/$target
findings=$build/fuzz-findings/$target
mkdir -p "$work_corpus" "$findings"

# The targets write their files here; a crashed process cannot remove its own folder.
# In memory where possible: the converter syncs every file it unpacks.
scratch_base=/dev/shm
[ -d "$scratch_base" ] && [ -w "$scratch_base" ] || scratch_base=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$scratch_base/pavu_fuzz_scratch.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export PAVU_FUZZ_SCRATCH=$scratch

options=(-max_total_time="$seconds" -artifact_prefix="$findings/" -print_final_stats=1)
case $target in
  fuzz_race_run) options+=(-max_len=24000 -timeout=10) ;;
  fuzz_unpack) options+=(-max_len=4096 -timeout=10) ;;
  *) options+=(-max_len=512 -timeout=5) ;;
esac
[ -f tests/fuzz/"$target".dict ] && options+=(-dict=tests/fuzz/"$target".dict)

# Inputs of faults reported but not yet mended would stop the run at once; the replay test watches them.
regressions=$scratch/regressions
mkdir -p "$regressions"
for input in tests/fuzz/regressions/"$target"/*; do
  [ -f "$input" ] || continue
  grep -q "^$target/$(basename "$input")[[:space:]]" tests/fuzz/regressions/open_findings.txt 2>/dev/null ||
    cp "$input" "$regressions/"
done

# The first folder receives new inputs; the committed ones are only read.
"$build/bin/$target" "${options[@]}" "$@" "$work_corpus" tests/fuzz/corpus/"$target" "$regressions"
