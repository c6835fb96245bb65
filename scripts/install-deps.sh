#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; with --cross also those of the
# cross-build check (scripts/cross-build-check.sh): Debian's cross g++ for aarch64 and qemu-user.
# Does nothing when every package is already there; uses sudo only when not root.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  liblhasa-dev libncurses-dev
  qt6-base-dev fonts-ipafont qt6-translations-l10n locales xdotool
  xvfb twm xfonts-base tmux x11-apps imagemagick
  help2man dpkg-dev
  clang-14 libclang-rt-14-dev
)
if [ "${1:-}" = "--cross" ]; then
  packages+=(g++-aarch64-linux-gnu qemu-user)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
