#!/usr/bin/env bash
# Makes the Debian package from a clean build folder (scripts/make-package.sh), checks it with lintian
# (no error or warning; informational tags are printed), unpacks it into a scratch folder and checks
# what a user gets: every program of the build's list is there, answers --help and --version, and has a
# manual page which, rendered, holds the Japanese its --help prints; the desktop entry and the AppStream
# metainfo pass their validators; the icons are there in every size; Depends lists the linked libraries
# and the IPA fonts. Then installs it into a fresh Debian system (scripts/fresh-system-check.sh).
#   scripts/check-package.sh [BUILD-FOLDER]     (default: build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
deb=$(scripts/make-package.sh "$build")
scratch=$(mktemp -d /tmp/pavu-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-package: $(basename "$deb"): $*" >&2; exit 1; }

# lintian refuses nothing as root, but says so on every run.
lintian_log=$scratch/lintian.log
lintian --pedantic -I --display-info --fail-on error,warning "$deb" >"$lintian_log" 2>&1 ||
  { grep -v 'running with root privileges' "$lintian_log"; fail "lintian reports errors or warnings"; }
grep -v 'running with root privileges' "$lintian_log" | sed 's/^/lintian: /' || true

dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libc6 libstdc++6 libqt6widgets6 libncursesw6 liblhasa0 fonts-ipafont-gothic fonts-ipafont-mincho; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

mapfile -t programs <"$build/installed-programs.txt"
[ ${#programs[@]} -gt 0 ] || fail "the build lists no programs"
for program in "${programs[@]}"; do
  run=(env DISPLAY= WAYLAND_DISPLAY= LC_ALL=C.UTF-8 "$root/usr/bin/$program")
  version=$("${run[@]}" --version) || fail "$program --version failed"
  [[ $version == "$program (pavu-kalvo) "* ]] || fail "$program --version printed: $version"
  help=$("${run[@]}" --help) || fail "$program --help failed"
  page=$root/usr/share/man/man1/$program.1.gz
  [ -s "$page" ] || fail "no manual page for $program"
  # Rendered wide, so that no line break falls inside a Japanese word.
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=250 man -l "$page" 2>&1) || fail "man $program failed: $rendered"
  for section in AUTHOR COPYRIGHT; do
    grep -q "^$section" <<<"$rendered" || fail "the manual page of $program has no $section section"
  done
  while IFS= read -r japanese; do
    grep -qF -- "$japanese" <<<"$rendered" || fail "the manual page of $program lacks '$japanese' of its --help"
  done < <(grep -oP '[^\x00-\x7F]+' <<<"$help" | sort -u)
done
for file in pavu-kalvo/samples/R9612155.JRA doc/pavu-kalvo/copyright doc/pavu-kalvo/changelog.gz \
            doc/pavu-kalvo/README.md icons/hicolor/scalable/apps/pavu102.svg; do
  [ -s "$root/usr/share/$file" ] || fail "no $file"
done
for size in 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/pavu102.png
  [[ $(file -b "$icon") == "PNG image data, $size x $size,"* ]] || fail "no ${size}x${size} PNG icon"
done
# Every picture and page the installed documentation links is installed with it.
while IFS= read -r page; do
  while IFS= read -r link; do
    [ -e "$(dirname "$page")/$link" ] || fail "the installed ${page#"$root"} links $link, which is not installed"
  done < <(grep -oP '\]\(\K[^)#]+(?=[)#])' "$page" | grep -v '^[a-z]*://' || true)
done < <(find "$root/usr/share/doc/pavu-kalvo" -name '*.md')
entry=$root/usr/share/applications/pavu102.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate refuses the desktop entry"
grep -qx 'Exec=/usr/bin/pavu102-launcher' "$entry" || fail "the desktop entry does not start /usr/bin/pavu102-launcher"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >"$scratch/appstream.log" 2>&1 ||
  { cat "$scratch/appstream.log"; fail "appstreamcli refuses the metainfo"; }
[ ! -e "$root/usr/bin/pavu-bench" ] || fail "the bench tools are not installed"
echo "check-package: $(basename "$deb"): $(dpkg-deb -f "$deb" Installed-Size) kB installed; Depends: $depends"

scripts/fresh-system-check.sh "$deb"
