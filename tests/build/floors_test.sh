#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The floors refuse a back-reference and a loop: a file compiled in a
# folder's view of the sources finds the headers of its own folder and of
# the folders below it, and fails on a header of a floor above or of a
# folder of its own floor that stands above it; of two folders, at most one
# sees the other.
#   floors_test.sh COMPILER BUILD_FOLDER
set -uo pipefail
compiler=$1
floors=$2/floors
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
# folder, header, "builds" or "refused"
while read -r folder header expected; do
  printf '#include "%s"\nint main() { return 0; }\n' "$header" >"$scratch/probe.cpp"
  if "$compiler" -std=c++20 -fsyntax-only -I "$floors/$folder" \
      "$scratch/probe.cpp" 2>"$scratch/errors"; then
    got=builds
  else
    got=refused
  fi
  if [ "$got" != "$expected" ]; then
    echo "folder $folder including $header: $got, expected $expected"
    cat "$scratch/errors"
    failures=$((failures + 1))
  fi
done <<'CASES'
charset charset/cp437.h builds
charset serial/serial.h refused
serial charset/cp437.h builds
serial serial/serial.h builds
serial dosio/platform.h refused
dosio serial/serial.h builds
dosio dosio/platform.h builds
dosio tarvel/door.h refused
tarvel tarvel/door.h builds
tarvel tarvel/carrier_watch.h builds
tarvel tarvel/time_accounting.h builds
tarvel session/end_door.h refused
tarvel dropfiles/record.h refused
tarvel display/send_text.h refused
dropfiles dropfiles/record.h builds
dropfiles dropfiles/writers.h builds
dropfiles registry/drop_files.h refused
dropfiles session/end_door.h refused
dropfiles display/send_text.h refused
registry registry/drop_files.h builds
registry dropfiles/writers.h builds
registry display/status_line.h refused
display registry/drop_files.h builds
display display/send_text.h builds
display display/status_line.h builds
display clreol/clear_to_end_of_line.h refused
display session/input.h refused
clreol display/send_text.h builds
scrsave display/send_text.h builds
session display/send_text.h builds
session session/end_door.h builds
session zembrol/ratio_check.h refused
zembrol zembrol/ratio_check.h builds
zembrol session/end_door.h builds
zembrol check/check.h refused
check check/check.h builds
check zembrol/ratio_check.h builds
check session/end_door.h builds
CASES

# No two folders see each other: the views stand in one order.
for view in "$floors"/*/; do
  folder=$(basename "$view")
  for seen in "$view"*; do
    other=$(basename "$seen")
    [ "$other" = "$folder" ] && continue
    if [ -e "$floors/$other/$folder" ]; then
      echo "folders $folder and $other see each other"
      failures=$((failures + 1))
    fi
  done
done

[ "$failures" -eq 0 ] && echo "every folder sees its own and the lower folders' headers only"
exit "$failures"
