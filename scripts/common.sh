# Sourced by the scripts in this folder: what more than one of them needs, written once.

# as_root COMMAND...: runs COMMAND as root, through sudo when this user is not root.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

# fuzz_targets: prints the names of the fuzz targets, one a line, from their table in
# tests/fuzz/fuzz_targets.h (the build reads the same table).
fuzz_targets() {
  grep -o '{"fuzz_[a-z_]*"' "$(dirname "${BASH_SOURCE[0]}")/../tests/fuzz/fuzz_targets.h" | tr -d '{"'
}
