#!/usr/bin/env bash
# Enter pressed on 予想 by another program and left held down, then a double-click on a day: the
# confirmation KAISAI must come and stay, whatever the repeats of the held key reach. Run on a real X
# server (Xvfb), with or without a window manager, TRIES times.
#
# xdotool's "key --window OP Return" types the press (OP has the focus) but sends the release to OP as
# an event of its own (OP has lost the focus by then), so the X server keeps Return down and repeats
# it into whichever window has the focus next. The server here repeats after 200 ms, every 20 ms.
#
# Usage: held_key_under_x.sh PAVU102 PAVU_SAMPLE none|twm TRIES
# Exit status: 0 when KAISAI stayed in every try, 1 otherwise, 77 when Xvfb, xdotool or the window
# manager is missing.
set -uo pipefail
pavu102=$1 sample=$2 wm=$3 tries=$4
# xdotool matches the windows' Japanese titles only under a UTF-8 locale (a fresh system's user has
# none set).
export LC_ALL=C.UTF-8

for tool in Xvfb xdotool $([ "$wm" = none ] || echo "$wm"); do
  command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

scratch=$(mktemp -d /tmp/pavu_held_key.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null; done
  wait 2> /dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -ardelay 200 -arinterval 20 5> "$scratch/display" \
  > /dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
[ -s "$scratch/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n 1 "$scratch/display")
if [ "$wm" != none ]; then
  # twm opens no font set under a UTF-8 locale and ends at once.
  LC_ALL=C "$wm" > /dev/null 2>&1 &
  pids+=($!)
  sleep 0.3
fi

mkdir -p "$scratch/day/data" "$scratch/day/out"
"$sample" --out "$scratch/day/data" --days 1 > /dev/null || exit 1
printf 'data/,out/\r\n' > "$scratch/day/PAVU.CFG"

# The first visible window whose title is the pattern and that is not $2; empty after 15 s (a loaded
# machine, a sanitizer build).
visible_window() {
  for _ in $(seq 300); do
    local found
    found=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | grep -vx "${2:-none}" | head -n 1)
    [ -n "$found" ] && { echo "$found"; return; }
    sleep 0.05
  done
}
list_caption='ＰＡＶＵ for WIN ver1.02'
kaisai_caption='ＰＡＶＵ for WIN  ver1.02'  # two blanks

# One try: 0 when KAISAI came and stayed, 1 when the held Enter confirmed it (the result windows came,
# or KAISAI went away), 2 when the try said nothing either way (a window did not open in time on a
# loaded machine, or the double-click came before the list was drawn and chose nothing).
one_try() {
  (cd "$scratch/day" && exec "$pavu102") > "$scratch/pavu102.log" 2>&1 &
  program=$!
  local outcome=2 op ys kaisai
  op=$(visible_window "$list_caption")
  if [ -z "$op" ]; then
    echo "try $try: OP did not open"
    if ! kill -0 "$program" 2> /dev/null; then
      # The program ended by itself: never a matter of time.
      wait "$program"
      echo "try $try: pavu102 ended with status $? before OP opened:"
      tail -n 5 "$scratch/pavu102.log"
      return 1
    fi
  else
    xdotool windowfocus --sync "$op" 2> /dev/null
    xdotool key --window "$op" Return 2> /dev/null
    ys=$(visible_window "$list_caption" "$op")
    if [ -z "$ys" ]; then
      echo "try $try: Enter on OP did not open YS"
    else
      sleep 0.3
      xdotool mousemove --window "$ys" 80 92 click --repeat 2 --delay 80 1
      kaisai=$(visible_window "$kaisai_caption")
      sleep 0.5  # 25 repeats of the held key
      if xdotool search --onlyvisible --name '買い目表示' > /dev/null 2>&1; then
        echo "try $try: KAISAI did not stay: the held Enter started the run"
        outcome=1
      elif [ -z "$kaisai" ]; then
        echo "try $try: KAISAI did not open (the double-click chose nothing?)"
      elif ! xdotool search --onlyvisible --name "$kaisai_caption" > /dev/null 2>&1; then
        echo "try $try: KAISAI did not stay: the held Enter reached it"
        outcome=1
      else
        outcome=0
      fi
    fi
  fi
  kill "$program" 2> /dev/null
  wait "$program" 2> /dev/null
  xdotool keyup Return 2> /dev/null  # the key the server still holds, for the next try
  return $outcome
}

# A try that said nothing is taken again, up to three times; one that saw the held key confirm
# KAISAI is a failure at once.
failures=0
for try in $(seq "$tries"); do
  for _ in 1 2 3; do
    one_try
    outcome=$?
    [ $outcome -ne 2 ] && break
  done
  [ $outcome -eq 0 ] || failures=$((failures + 1))
done
echo "$wm: KAISAI stayed in $((tries - failures)) of $tries tries"
[ "$failures" -eq 0 ]
