#!/usr/bin/env bash
# Runs the door on a scratch copy of this example node: a caller who logged
# on at the BBS's own console (DOOR.SYS line 1 "COM0:") and is over the
# ratio limit, so the denial is shown on this terminal with the sysop's
# status line. Press Enter at the prompts; F1-F10, arrows and Home are the
# sysop's keys.
set -euo pipefail
binary=$(realpath "${1:-build/zembrol}")
here=$(dirname "$(realpath "$0")")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$here"/. "$scratch"/
cd "$scratch"
status=0
"$binary" demo/DEMO.CFG || status=$?
echo
echo "The door ended with exit code $status."
echo "NOWAY.TXT:"
cat NOWAY.TXT 2>/dev/null || echo "(none: the caller was not denied)"
