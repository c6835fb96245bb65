#!/usr/bin/env bash
# Builds pavu-run in other ways than the reference build (plain g++ Release for x86-64) and checks that
# every one writes the same bytes: the report and betting files, the standard output and the full-
# precision CSV and JSON rows of `pavu-run --all --seed 1`, over the bundled sample days, 300 generated
# days and the 242 days of `pavu-sample --sweep`, whose past races step through every finishing time and
# weight carried (where a fused multiply-add would move an adjusted time by one unit in the last place).
# Over a generated season of 120 days, each build also fits the chance model on its first half
# (`pavu-backtest --fit`, the model file and the printed table), judges it on the second half
# (`pavu-backtest --model`: table, rows with the model's columns, chart) and writes `pavu-run --all
# --model` rows with the reference build's model.
#   aarch64   Debian's cross g++, run under qemu-user; the engine's unit tests and the chance model's
#             (with the exact bits of its exp and log) run there too
#   clang     clang -march=native
#   native    g++ -O3 -march=native
#   O0        g++ without optimisation
# Everything lands in build-cross/ (or $PAVU_CROSS_DIR); builds are kept and rebuilt incrementally.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=${PAVU_CROSS_DIR:-$root/build-cross}
jobs=${PAVU_CROSS_JOBS:-$(nproc)}
scripts/install-deps.sh --cross
mkdir -p "$work"

# The cross C library has no iconv modules (code page 932 among them): take them from the arm64 C
# library package, unpacked here and not installed. apt reads the arm64 package lists into a folder of
# its own here, so the system's package configuration (dpkg's architectures, apt's lists) stays as it is.
gconv=$work/arm64-libc/usr/lib/aarch64-linux-gnu/gconv
if [ ! -e "$gconv/CP932.so" ]; then
  apt_dir=$work/apt-arm64
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/download"
  arm64_apt=(-o APT::Architecture=arm64 -o APT::Architectures=arm64 -o Dir::State::Lists="$apt_dir/lists"
             -o Dir::Cache="$apt_dir/cache" -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)")
  apt-get "${arm64_apt[@]}" update -qq
  (cd "$apt_dir/download" && apt-get "${arm64_apt[@]}" download -qq libc6:arm64)
  rm -rf "$work/arm64-libc"
  dpkg-deb -x "$apt_dir"/download/libc6_*_arm64.deb "$work/arm64-libc"
  rm -rf "$apt_dir"
fi
qemu=(env GCONV_PATH="$gconv" qemu-aarch64 -L /usr/aarch64-linux-gnu)

# build NAME TARGETS CMAKE-OPTIONS...: configures and builds TARGETS (comma-separated) in $work/NAME.
build() {
  local name=$1 targets=$2
  shift 2
  echo "== build $name"
  cmake -S "$root" -B "$work/$name" -DPAVU_BUILD_GUI=OFF -DPAVU_BUILD_CONVERTER=OFF -DPAVU_BUILD_BENCH=OFF \
    -DPAVU_BUILD_TESTS=OFF "$@" >"$work/$name.configure.log" 2>&1 || { cat "$work/$name.configure.log"; exit 1; }
  local t args=()
  for t in ${targets//,/ }; do args+=(--target "$t"); done
  cmake --build "$work/$name" -j"$jobs" "${args[@]}" >"$work/$name.build.log" 2>&1 ||
    { grep -E -m 30 'error|Error' "$work/$name.build.log"; echo "cross-build check: build $name failed" >&2; exit 1; }
}

engine_tests=(common_tests race_tests scoring_tests scoring_run_tests shell_core_tests chance_model_tests)
build reference pavu-run,pavu-backtest,pavu-sample -DCMAKE_BUILD_TYPE=Release
build aarch64 "pavu-run,pavu-backtest,$(IFS=,; echo "${engine_tests[*]}")" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" -DPAVU_BUILD_TESTS=ON
build clang pavu-run,pavu-backtest -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS=-march=native
build native pavu-run,pavu-backtest -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O3 -march=native"
build O0 pavu-run,pavu-backtest -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0

echo "== engine tests on aarch64 (qemu)"
for t in "${engine_tests[@]}"; do
  log=$work/aarch64-$t.log
  (cd "$work/aarch64" && "${qemu[@]}" "tests/$t") >"$log" 2>&1 || { tail -n 40 "$log"; echo "cross-build check: $t failed on aarch64" >&2; exit 1; }
  echo "$t: $(grep -E '^\[  PASSED  \]' "$log")"
done

# The day sets, written by the reference build's pavu-sample.
days=$work/days
if [ ! -e "$days/.complete" ]; then
  rm -rf "$days"
  mkdir -p "$days/samples"
  cp "$root"/samples/*.JRA "$days/samples/"
  "$work/reference/bin/pavu-sample" --out "$days/generated" --days 300 --seed 11 >/dev/null
  "$work/reference/bin/pavu-sample" --out "$days/sweep" --sweep --days 242 >/dev/null
  touch "$days/.complete"
fi
if [ ! -e "$days/season/.complete" ]; then
  rm -rf "$days/season"
  "$work/reference/bin/pavu-sample" --out "$days/season" --season --days 120 --course 東京,京都 --seed 5 >/dev/null
  touch "$days/season/.complete"
fi

# run BUILD SET [OPTION...]: pavu-run of BUILD over day set SET into $work/runs/BUILD/SET.
run() {
  local build=$1 set=$2 prefix=()
  shift 2
  local out=$work/runs/$build/$set
  [ "$build" = aarch64 ] && prefix=("${qemu[@]}")
  rm -rf "$out"
  mkdir -p "$out/files"
  local status=0
  "${prefix[@]}" "$work/$build/bin/pavu-run" --data "$days/$set/" --out "$out/files/" --seed 1 --all \
    --csv "$out/rows.csv" --json "$out/rows.json" "$@" >"$out/stdout" 2>"$out/stderr" || status=$?
  echo "$status" >"$out/status"
}

# chance BUILD: the chance model fitted and judged by BUILD over the season, into $work/runs/BUILD/chance;
# the files are named relative to it, so that the printed tables name them alike in every build.
chance() {
  local build=$1 prefix=()
  local out=$work/runs/$build/chance
  [ "$build" = aarch64 ] && prefix=("${qemu[@]}")
  rm -rf "$out"
  mkdir -p "$out"
  local status=0
  (cd "$out" && "${prefix[@]}" "$work/$build/bin/pavu-backtest" --data "$days/season/" --seed 1 --fit model.json \
    --until 1997-03-23 >fit.stdout 2>fit.stderr &&
    "${prefix[@]}" "$work/$build/bin/pavu-backtest" --data "$days/season/" --seed 1 --model model.json \
      --csv judged.csv --chart judged.svg >judge.stdout 2>judge.stderr) || status=$?
  echo "$status" >"$out/status"
}

failed=0
for set in samples generated sweep; do
  run reference "$set"
  ref=$work/runs/reference/$set
  [ "$(cat "$ref/status")" = 0 ] || { cat "$ref/stderr"; echo "cross-build check: the reference run over $set failed" >&2; exit 1; }
  for build in aarch64 clang native O0; do
    run "$build" "$set"
    got=$work/runs/$build/$set
    bad=()
    for f in status stdout stderr rows.csv rows.json; do cmp -s "$ref/$f" "$got/$f" || bad+=("$f"); done
    diff -rq "$ref/files" "$got/files" >/dev/null || bad+=("report and betting files")
    if [ ${#bad[@]} -eq 0 ]; then
      echo "$build, $set: same bytes"
    else
      failed=1
      echo "$build, $set: differs from the reference build in: ${bad[*]}"
      for f in stdout rows.csv rows.json; do
        cmp -s "$ref/$f" "$got/$f" || diff "$ref/$f" "$got/$f" | head -n 4 || true
      done
      diff -r "$ref/files" "$got/files" | head -n 4 || true
    fi
  done
done
chance reference
ref=$work/runs/reference/chance
[ "$(cat "$ref/status")" = 0 ] || { cat "$ref"/*.stderr; echo "cross-build check: the reference chance model failed" >&2; exit 1; }
run reference season --model "$ref/model.json"
[ "$(cat "$work/runs/reference/season/status")" = 0 ] || { cat "$work/runs/reference/season/stderr"; exit 1; }
for build in aarch64 clang native O0; do
  chance "$build"
  run "$build" season --model "$ref/model.json"
  got=$work/runs/$build/chance
  bad=()
  for f in status model.json fit.stdout fit.stderr judge.stdout judge.stderr judged.csv judged.svg; do
    cmp -s "$ref/$f" "$got/$f" || bad+=("$f")
  done
  for f in status stdout stderr rows.csv rows.json; do
    cmp -s "$work/runs/reference/season/$f" "$work/runs/$build/season/$f" || bad+=("season $f")
  done
  if [ ${#bad[@]} -eq 0 ]; then
    echo "$build, chance model: same bytes"
  else
    failed=1
    echo "$build, chance model: differs from the reference build in: ${bad[*]}"
    for f in model.json judge.stdout; do cmp -s "$ref/$f" "$got/$f" || diff "$ref/$f" "$got/$f" | head -n 4 || true; done
  fi
done

if [ "$failed" -ne 0 ]; then
  echo "cross-build check: some builds write other bytes than the reference build (runs in $work/runs)" >&2
  exit 1
fi
echo "cross-build check: aarch64, clang, native and O0 builds write the same bytes as the reference build"
