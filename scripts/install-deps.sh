#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, in groups:
#   scripts/install-deps.sh            building and running the programs (scripts/demo.sh)
#   scripts/install-deps.sh --package  also making the Debian package (scripts/make-package.sh)
#   scripts/install-deps.sh --test     also the tests, benchmarks, fuzzing, the package and its checks
#                                      (scripts/test.sh)
#   scripts/install-deps.sh --cross    also the cross-build check: Debian's cross g++ for aarch64 and
#                                      qemu-user (scripts/cross-build-check.sh)
# Does nothing when every package is already there; uses sudo only when not root.
set -euo pipefail
source "$(dirname "$0")/common.sh"

# Building and running: the compiler, the converter's and the windows' libraries, the fonts the windows
# draw with, and help2man for the manual pages the build makes.
packages=(
  g++ cmake make pkg-config
  liblhasa-dev libncurses-dev
  qt6-base-dev fonts-ipafont qt6-translations-l10n
  help2man
)
test_packages=(
  # the tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the converter's end-to-end tests in tmux, the windows under Xvfb with twm (keys and clicks by xdotool,
  # a Japanese locale built from the locales package), their screenshots
  tmux xvfb twm xfonts-base x11-apps imagemagick xdotool locales exfat-fuse exfatprogs
  # the sanitizer build and the fuzzing (clang with libFuzzer)
  clang-14 libclang-rt-14-dev
  # the package's checks: lintian, the desktop and AppStream validators, man to render the manual
  # pages, and debootstrap for a fresh system to install it into
  lintian desktop-file-utils appstream man-db debootstrap
  # the icons' PNG sizes, made from the SVG by scripts/make-icons.sh
  librsvg2-bin
)
# The Debian package: CPackDeb needs file and dpkg-shlibdeps, the build dpkg-buildflags.
package_packages=(file dpkg-dev)
cross_packages=(g++-aarch64-linux-gnu qemu-user)
for group in "$@"; do
  case $group in
    --package) packages+=("${package_packages[@]}") ;;
    --test) packages+=("${package_packages[@]}" "${test_packages[@]}") ;;
    --cross) packages+=("${cross_packages[@]}") ;;
    *) echo "usage: scripts/install-deps.sh [--package] [--test] [--cross]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root apt-get update -qq
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
