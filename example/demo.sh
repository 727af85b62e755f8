#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the door on a scratch copy of this example node: a caller who logged
# on at the BBS's own console (DOOR.SYS line 1 "COM0:") and is over the
# ratio limit, so the denial is shown on this terminal with the sysop's
# status line. Press Enter at the prompts; F1-F10, arrows and Home are the
# sysop's keys.
set -euo pipefail
# The demo is a screen to look at and keys to press: piped or redirected it
# would show nothing and wait at the door's prompts.
if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "demo.sh: the demo needs a terminal: run it in one, without a pipe or" \
    "redirection (make demo, or example/demo.sh build/zembrol)" >&2
  exit 1
fi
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
