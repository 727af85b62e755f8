#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Makefile configures a build folder again when its settings change: a
# second make with another SANITIZE or BUILD_TYPE on the same BUILD must
# reach CMake's cache, not be ignored because the folder exists.
set -euo pipefail
source_dir=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

make -s -C "$source_dir" configure INSTALL_DEPS=true BUILD="$build" SANITIZE=OFF \
  BUILD_TYPE=RelWithDebInfo >/dev/null
[ "$(cached ZEMBROL_SANITIZE)" = OFF ]
[ "$(cached CMAKE_BUILD_TYPE)" = RelWithDebInfo ]

make -s -C "$source_dir" configure INSTALL_DEPS=true BUILD="$build" SANITIZE=ON \
  BUILD_TYPE=Debug >/dev/null
[ "$(cached ZEMBROL_SANITIZE)" = ON ] || { echo "SANITIZE change ignored"; exit 1; }
[ "$(cached CMAKE_BUILD_TYPE)" = Debug ] || { echo "BUILD_TYPE change ignored"; exit 1; }
echo "the Makefile reconfigures on changed settings"
