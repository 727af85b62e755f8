#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `make`, `make install` and `make package` build the door, its manual page
# and the package's files, never the tests or the benchmarks: a compiler
# that rejects a test must not keep a sysop from building the door. The
# targets the default build makes are read from a scratch build folder's
# own list of them (CMakeFiles/Makefile2, "all: <target>/all").
set -euo pipefail
source_dir=$1
compiler=$2
# A cross build's toolchain file, if any: the scratch build is the same.
toolchain=(${3:+-DCMAKE_TOOLCHAIN_FILE="$3"})
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT

cmake -S "$source_dir" -B "$build" -G "Unix Makefiles" \
  -DCMAKE_CXX_COMPILER="$compiler" \
  "${toolchain[@]}" >/dev/null
built=$(sed -n 's|^all: CMakeFiles/\(.*\)\.dir/all$|\1|p' \
  "$build/CMakeFiles/Makefile2" | sort -u)
for wanted in zembrol zembrol_manpage zembrol_changelog; do
  grep -qx "$wanted" <<<"$built" || {
    echo "the default build does not make $wanted"
    exit 1
  }
done
unwanted=$(grep -E 'test|bench|fuzz|pictures' <<<"$built" || true)
if [ -n "$unwanted" ]; then
  echo "the default build makes" $unwanted
  exit 1
fi
echo "the default build makes the door and its files only:" $built
