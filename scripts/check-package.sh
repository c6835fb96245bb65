#!/usr/bin/env bash
# Makes the Debian package from the build's install rules (cpack -G DEB), unpacks it into a scratch
# folder and checks what a user gets: every program answers --version from there, the manual pages, the
# desktop entry, the icon and the sample days are in place, and Depends lists the linked libraries
# (dpkg-shlibdeps) and the IPA fonts.
#   scripts/check-package.sh [BUILD-FOLDER]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
(cd "$build" && rm -f pavu-kalvo_*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$build"/pavu-kalvo_*.deb)
scratch=$(mktemp -d /tmp/pavu-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"

fail() { echo "check-package: $deb: $*" >&2; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libc6 libstdc++6 libqt6widgets6 libncursesw6 liblhasa0 fonts-ipafont-gothic fonts-ipafont-mincho; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
for program in kalvo14 pavu102 pavu102-launcher pavu-run pavu-sample pavu-backtest; do
  version=$(env DISPLAY= WAYLAND_DISPLAY= "$scratch/usr/bin/$program" --version) || fail "$program --version failed"
  [[ $version == "$program (pavu-kalvo) "* ]] || fail "$program --version printed: $version"
  [ -s "$scratch/usr/share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
done
for file in applications/pavu102.desktop icons/hicolor/scalable/apps/pavu102.svg pavu-kalvo/samples/R9612155.JRA; do
  [ -s "$scratch/usr/share/$file" ] || fail "no $file"
done
[ ! -e "$scratch/usr/bin/pavu-bench" ] || fail "the bench tools are not installed"
echo "check-package: $(basename "$deb"): $(dpkg-deb -f "$deb" Installed-Size) kB installed; Depends: $depends"
