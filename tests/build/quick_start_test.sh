#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's quick start, word for word, as root on a fresh Debian: the
# commands of its shell blocks (```sh) are taken from the README and run in
# order in a new minimal root of the release (scripts/debian-root: Debian's
# essential packages and apt, nothing else) with a copy of this source
# tree as the folder they start in. This test plays the BBS: its user
# `bbs` and node 1's drop file /bbs/node1/DOOR.SYS (the example's, for a
# caller of its own, over the limit) are there before. The quick start's own check must pass, and the door, run
# as the BBS runs it in node 1's folder, must deny that caller there.
#
#   tests/build/quick_start_test.sh SUITE       (bookworm, trixie; as root)
#
# Needs mmdebstrap (scripts/install-deps roots) and Debian's packages
# reachable from the root, as the quick start installs from them.
set -euo pipefail
suite=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
root=$scratch/root
trap '"$source_dir/scripts/debian-root" remove "$root" 2>/dev/null || true
  rm -rf --one-file-system "$scratch"' EXIT

# The quick start's commands: each ```sh block of its section, in order.
commands=$(awk '
  /^## / { inside = ($0 == "## Quick start") }
  inside && /^ *```sh$/ { block = 1; next }
  block && /^ *```$/ { block = 0; next }
  block { sub(/^ +/, ""); print }
' "$source_dir/README.md")
[ -n "$commands" ] || { echo "the README's quick start has no commands"; exit 1; }

ZEMBROL_ROOT_CACHE=${ZEMBROL_ROOT_CACHE:-/var/cache/zembrol-ci} \
  "$source_dir/scripts/debian-root" make "$suite" "$root"
mkdir -p "$root/src"
(cd "$source_dir" && git ls-files -z | tar --null -T - -cf - | tar -C "$root/src" -xf -)
printf '%s\n' "$commands" >"$root/quick-start.sh"

# The BBS: its user, and the drop file it wrote for node 1's caller.
echo 'bbs:x:990:990:BBS:/bbs:/usr/sbin/nologin' >>"$root/etc/passwd"
echo 'bbs:x:990:' >>"$root/etc/group"
echo 'bbs:!:20000::::::' >>"$root/etc/shadow"
mkdir -p "$root/bbs/node1"
sed 's/JOHN DOE/JANE CALLER/' "$source_dir/example/DOOR.SYS" >"$root/bbs/node1/DOOR.SYS"
chown -R 990:990 "$root/bbs"

start=$(date +%s)
"$source_dir/scripts/debian-root" run "$root" bash -c '
  set -euo pipefail
  export DEBIAN_FRONTEND=noninteractive
  cd /src
  bash -euxo pipefail /quick-start.sh
  # The BBS runs the door for node 1 as its user, as the quick start set
  # it up, with the caller on a pty pressing Enter now and then.
  cd /bbs/doors/zembrol/node1
  rm -f NOWAY.TXT
  status=0
  (trap "" PIPE; sleep 3
    for _ in $(seq 20); do printf "\r" 2>/dev/null || break; sleep 0.3; done) |
    runuser -u bbs -- env TARVEL_CONSOLE=none timeout 60 script -qec \
      "zembrol-node /bbs/doors/zembrol 1 stdio" /dev/null >/tmp/screen.out ||
    status=$?
  if [ "$status" -ne 0 ] || ! grep -q "was DENIED access" NOWAY.TXT ||
    [ "$(stat -c %U NOWAY.TXT)" != bbs ] ||
    ! grep -q "Have a nice day" /tmp/screen.out; then
    echo "the door run as the BBS runs it for node 1 failed (exit $status):"
    ls -l
    cat -v /tmp/screen.out | tail -n 20
    exit 1
  fi
'
echo "quick start on a fresh Debian $suite: $(($(date +%s) - start)) s, the door denied node 1's caller"
