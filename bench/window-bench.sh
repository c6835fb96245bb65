#!/usr/bin/env bash
# Runs pavu-window-bench as users see the windows, under Xvfb with the twm window manager (xcb), and
# then on Qt's offscreen platform. Extra words go to both runs, e.g. --rounds 15; SCREENSHOT=FILE saves
# the screen with the result windows of the Xvfb run's last round.
#
#   bench/window-bench.sh [BIN-FOLDER] [OPTION]...     (BIN-FOLDER default: build/bin)
set -euo pipefail
bin=build/bin
if [[ $# -gt 0 && -d $1 ]]; then
  bin=$1
  shift
fi
bench=$(realpath "$bin/pavu-window-bench")

# twm draws its title bars in X fonts: fixed ones that hold the Japanese captions (xfonts-base).
twmrc=$(mktemp /tmp/pavu-window-bench-twmrc.XXXXXX)
trap 'rm -f "$twmrc"' EXIT
font='"-misc-fixed-medium-r-normal--14-*,-jis-fixed-medium-r-normal--16-*,*"'
for item in TitleFont ResizeFont MenuFont IconFont IconManagerFont; do echo "$item $font"; done >"$twmrc"

shot=()
[[ -n ${SCREENSHOT:-} ]] && shot=(--screenshot "$(realpath -m "$SCREENSHOT")")
echo "== under Xvfb with twm (xcb)"
# twm ends with the X server when the bench is done.
xvfb-run -a -s "-screen 0 1024x768x24" sh -c \
  'twm -f "$1" >/dev/null 2>&1 & sleep 1; shift; QT_QPA_PLATFORM=xcb "$@"' sh "$twmrc" "$bench" "${shot[@]}" "$@"
echo
echo "== offscreen"
QT_QPA_PLATFORM=offscreen "$bench" "$@"
