#!/bin/sh
# pavu102-launcher on first use makes the user's folder with the sample days, an output folder and a
# PAVU.CFG pointing at them; afterwards it leaves everything there as it is. pavu102 is asked only for
# its version, so no display is needed.
#   launcher_test.sh <pavu102-launcher> <scratch folder>
set -eu
launcher=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "launcher_test: $*" >&2; exit 1; }

out=$(XDG_DATA_HOME="$scratch" DISPLAY= "$launcher" -platform offscreen --version)
case "$out" in "pavu102 (pavu-kalvo) "*) ;; *) fail "pavu102 was not started in the folder: $out" ;; esac
folder="$scratch/pavu102"
[ "$(od -An -c "$folder/PAVU.CFG" | tr -d ' \n')" = 'days/,output/\r\n' ] || fail "PAVU.CFG: $(cat "$folder/PAVU.CFG")"
[ -d "$folder/output" ] || fail "no output folder"
[ "$(ls "$folder/days" | wc -l)" -ge 2 ] || fail "no sample days copied"

# The user's own setting and files are kept.
printf 'mine/,out/\r\n' > "$folder/PAVU.CFG"
echo "the user's cards" > "$folder/days/R9612155.JRA"
rm "$folder/days/H9612155.JRA"
XDG_DATA_HOME="$scratch" DISPLAY= "$launcher" -platform offscreen --version >/dev/null
[ "$(cat "$folder/PAVU.CFG")" = "$(printf 'mine/,out/\r')" ] || fail "PAVU.CFG was replaced"
[ "$(cat "$folder/days/R9612155.JRA")" = "the user's cards" ] || fail "a day was replaced"
[ ! -e "$folder/days/H9612155.JRA" ] || fail "the days were copied again"

# Without a PAVU.CFG the missing days are copied and the user's day stays.
rm "$folder/PAVU.CFG"
XDG_DATA_HOME="$scratch" DISPLAY= "$launcher" -platform offscreen --version >/dev/null
[ "$(cat "$folder/days/R9612155.JRA")" = "the user's cards" ] || fail "a day was replaced"
[ -e "$folder/days/H9612155.JRA" ] || fail "a missing day was not copied"

# The XDG rules: a relative or empty XDG_DATA_HOME is ignored for ~/.local/share; without HOME an
# absolute XDG_DATA_HOME is enough.
mkdir -p "$scratch/home" "$scratch/here"
for relative in rel ""; do
  (cd "$scratch/here" && HOME="$scratch/home" XDG_DATA_HOME="$relative" DISPLAY= "$launcher" -platform offscreen --version >/dev/null) ||
    fail "XDG_DATA_HOME='$relative': the launcher failed"
  [ -z "$(ls -A "$scratch/here")" ] || fail "XDG_DATA_HOME='$relative' made $(ls -A "$scratch/here") in the current folder"
  [ -e "$scratch/home/.local/share/pavu102/PAVU.CFG" ] || fail "XDG_DATA_HOME='$relative': no folder under HOME"
  rm -rf "$scratch/home/.local"
done
(unset HOME; XDG_DATA_HOME="$scratch/nohome" DISPLAY= "$launcher" -platform offscreen --version >/dev/null) ||
  fail "without HOME the launcher failed"
[ -e "$scratch/nohome/pavu102/PAVU.CFG" ] || fail "without HOME: no folder under XDG_DATA_HOME"

# Without a display: pavu102's one line naming the variables, and status 1.
status=0
err=$(XDG_DATA_HOME="$scratch" DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM= "$launcher" 2>&1 >/dev/null) || status=$?
[ "$status" -eq 1 ] || fail "without a display: status $status"
case "$err" in *DISPLAY*WAYLAND_DISPLAY*) ;; *) fail "without a display: $err" ;; esac
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "without a display, more than one line: $err"
rm -rf "$scratch"
