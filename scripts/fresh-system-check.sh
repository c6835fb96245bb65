#!/usr/bin/env bash
# Installs the Debian package into a fresh Debian 12 (bookworm) minbase system, made by debootstrap in
# FOLDER, with apt (so Depends must name everything the programs need), and runs every program from
# there: --help and --version of each, pavu-run over the installed sample days, pavu-sample and
# pavu-backtest over a small season, pavu102 without a display and on Qt's offscreen platform, and the
# launcher as a new user. Needs root (or sudo without a password) and the Debian mirror; without
# either it says in one line that it skipped and exits 0. FOLDER is removed at the end.
#   scripts/fresh-system-check.sh DEB [FOLDER]     (default FOLDER: build-fresh-system)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
deb=$(readlink -f "$1")
root=$(readlink -f "${2:-build-fresh-system}")
mirror=${PAVU_DEBIAN_MIRROR:-http://deb.debian.org/debian}
skip() { echo "fresh-system check: skipped ($*)"; exit 0; }

if [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
  skip "it needs root or sudo for debootstrap and chroot"
fi
probe=$(mktemp -d)
chmod 777 "$probe"  # apt's download user writes there
if ! timeout 60 /usr/lib/apt/apt-helper download-file "$mirror/dists/bookworm/Release" "$probe/Release" >/dev/null 2>&1; then
  rm -rf "$probe"
  skip "the Debian mirror $mirror cannot be reached"
fi
rm -rf "$probe"

cleanup() {
  as_root umount "$root/proc" 2>/dev/null || true
  as_root rm -rf "$root"
}
cleanup
trap cleanup EXIT
log=$(mktemp)
trap 'cleanup; rm -f "$log"' EXIT
started=$SECONDS
as_root debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log" 2>&1 ||
  { tail -n 30 "$log"; echo "fresh-system check: debootstrap failed" >&2; exit 1; }
as_root mount -t proc proc "$root/proc" 2>/dev/null || true
as_root cp "$deb" "$root/tmp/pavu-kalvo.deb"
as_root cp "$(dirname "$deb")/installed-programs.txt" "$root/tmp/installed-programs.txt"

# Run inside the fresh system as root; a failing step names itself and ends the check.
as_root chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 HOME=/root \
  /bin/bash -s >"$log" 2>&1 <<'INSIDE' || { tail -n 40 "$log"; echo "fresh-system check: failed in the fresh system" >&2; exit 1; }
set -euo pipefail
step() { echo "== $*"; }
fail() { echo "fresh system: $*" >&2; exit 1; }
export DEBIAN_FRONTEND=noninteractive
step "apt install the package"
apt-get update -qq
apt-get install -y -qq --no-install-recommends /tmp/pavu-kalvo.deb

while read -r program; do
  step "$program --help, --version"
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not in /usr/bin"
  "$program" --help >/dev/null || fail "$program --help"
  "$program" --version | head -n 1 | grep -q "^$program (pavu-kalvo) " || fail "$program --version"
done </tmp/installed-programs.txt

step "pavu-run over the installed sample days"
mkdir -p /tmp/out
pavu-run --data /usr/share/pavu-kalvo/samples/ --out /tmp/out/ --seed 1 --all >/tmp/run.txt
grep -q '中山96年12月15日' /tmp/run.txt || fail "pavu-run printed no day: $(head -n 3 /tmp/run.txt)"
[ "$(ls /tmp/out | wc -l)" -eq 6 ] || fail "pavu-run wrote $(ls /tmp/out)"

step "pavu-sample and pavu-backtest over a small season"
pavu-sample --out /tmp/season --season --days 40 --course 東京 --seed 3 >/dev/null
pavu-backtest --data /tmp/season --seed 1 --csv /tmp/season.csv >/tmp/backtest.txt
grep -q '^all ' /tmp/backtest.txt || fail "pavu-backtest printed no table: $(head -n 3 /tmp/backtest.txt)"

step "pavu102 without a display, and on Qt's offscreen platform"
status=0
pavu102 2>/tmp/no-display.txt || status=$?
[ "$status" -eq 1 ] && grep -q 'DISPLAY.*WAYLAND_DISPLAY' /tmp/no-display.txt || fail "pavu102 without a display: $status $(cat /tmp/no-display.txt)"
status=0
(cd /usr/share/pavu-kalvo/samples && timeout 5 pavu102 -platform offscreen) >/dev/null 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "pavu102 on the offscreen platform ended with status $status"

step "the launcher as a new user"
useradd --create-home fan
status=0
su fan -c 'pavu102-launcher -platform offscreen --bogus' >/dev/null 2>/tmp/launcher.txt || status=$?
[ "$status" -eq 2 ] || fail "pavu102-launcher -platform offscreen --bogus: status $status $(cat /tmp/launcher.txt)"
[ -s /home/fan/.local/share/pavu102/days/R9612155.JRA ] && [ -d /home/fan/.local/share/pavu102/output ] ||
  fail "the launcher made no folder for the user"
step "done"
INSIDE
echo "fresh-system check: the package installs into a fresh Debian 12 minbase system and every program runs there ($((SECONDS - started)) s)"
