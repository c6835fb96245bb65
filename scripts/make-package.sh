#!/usr/bin/env bash
# Makes the Debian package: a build from a clean folder with Debian's build flags (dpkg-buildflags,
# every hardening feature on), without the tests and benchmarks, then `cpack -G DEB`. Fails when the
# build or CPack fails or CPack reports any error. Prints the package's path.
#   scripts/make-package.sh [BUILD-FOLDER]     (default: build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package
build=${1:-build-package}
rm -rf "$build"
mkdir -p "$build"

eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# CMake reads CXXFLAGS and LDFLAGS from the environment; the preprocessor's flags (_FORTIFY_SOURCE) go
# with the compiler's. The build type None adds nothing of its own to them.
export CXXFLAGS="$CPPFLAGS $CXXFLAGS" LDFLAGS
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DPAVU_BUILD_TESTS=OFF -DPAVU_BUILD_BENCH=OFF \
  -DCMAKE_STRIP="$PWD/packaging/debian-strip" \
  >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; echo "make-package: configuring failed" >&2; exit 1; }
cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1 ||
  { tail -n 40 "$build/build.log"; echo "make-package: the build failed" >&2; exit 1; }
status=0
(cd "$build" && cpack -G DEB) >"$build/cpack.log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -q 'CPack Error' "$build/cpack.log"; then
  cat "$build/cpack.log"
  echo "make-package: cpack failed (status $status)" >&2
  exit 1
fi
ls "$PWD/$build"/pavu-kalvo_*.deb
