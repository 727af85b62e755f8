#!/usr/bin/env bash
# The floors refuse a back-reference: a file compiled in a floor's view of
# the sources finds the headers of its own floor and of those below, and
# fails on a header of a floor above.
#   floors_test.sh COMPILER BUILD_FOLDER
set -uo pipefail
compiler=$1
floors=$2/floors
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
# floor, header, "builds" or "refused"
while read -r floor header expected; do
  printf '#include "%s"\nint main() { return 0; }\n' "$header" >"$scratch/probe.cpp"
  if "$compiler" -std=c++20 -fsyntax-only -I "$floors/$floor" \
      "$scratch/probe.cpp" 2>"$scratch/errors"; then
    got=builds
  else
    got=refused
  fi
  if [ "$got" != "$expected" ]; then
    echo "floor $floor including $header: $got, expected $expected"
    cat "$scratch/errors"
    failures=$((failures + 1))
  fi
done <<'CASES'
pc dosio/platform.h builds
pc serial/serial.h builds
pc tarvel/door.h refused
kit tarvel/door.h builds
kit tarvel/line_file.h builds
kit tarvel/end_door.h refused
kit getsys/record.h refused
kit display/send_text.h refused
formats getsys/record.h builds
formats putsys/writers.h builds
formats tarvel/end_door.h refused
formats display/send_text.h refused
modules display/send_text.h builds
modules tarvel/end_door.h builds
modules zembrol/ratio_check.h refused
door zembrol/ratio_check.h builds
CASES
[ "$failures" -eq 0 ] && echo "every floor sees its own and the lower floors' headers only"
exit "$failures"
