#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make uninstall removes exactly what make install put with the same PREFIX
# and DESTDIR, and nothing else: not a file or folder that was there
# before, not what an installation with another DESTDIR put. The manifests
# name the files where they really are, below DESTDIR. Everything happens in
# a scratch folder: its own build folder (the door built there) and its
# own install roots.
set -euo pipefail
source_dir=$1
compiler=$2
# A cross build's toolchain file, if any: the scratch build is the same.
toolchain=(${3:+-DCMAKE_TOOLCHAIN_FILE="$3"})
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build=$scratch/build
make_in() { make -s -C "$source_dir" INSTALL_DEPS=true JOBS=2 BUILD="$build" "$@"; }

cmake -S "$source_dir" -B "$build" -DCMAKE_CXX_COMPILER="$compiler" \
  "${toolchain[@]}" >/dev/null
listing() { (cd "$1" && find . | sort); }

# A stage that already holds a file and a folder of its own.
first=$scratch/first
mkdir -p "$first/usr/bin" "$first/usr/share/doc/other"
echo kept >"$first/usr/bin/other"
before=$(listing "$first")
second=$scratch/second
make_in install DESTDIR="$first" PREFIX=/usr >/dev/null
make_in install DESTDIR="$first" PREFIX=/usr >/dev/null # once more, over it
make_in install DESTDIR="$second" PREFIX=/opt/zembrol >/dev/null

# CMake's manifest names the files below DESTDIR (the last installation's).
while read -r file; do
  case "$file" in "$second"/opt/zembrol/*) ;; *)
    echo "install_manifest.txt names $file, not below DESTDIR"; exit 1 ;;
  esac
  [ -f "$file" ] || { echo "install_manifest.txt names $file: not there"; exit 1; }
done <"$build/install_manifest.txt"
test -x "$first/usr/bin/zembrol"

second_listing=$(listing "$second")
make_in uninstall DESTDIR="$first" PREFIX=/usr >/dev/null
after=$(listing "$first")
if [ "$after" != "$before" ]; then
  echo "make uninstall did not leave the stage as it was:"
  diff <(echo "$before") <(echo "$after") || true
  exit 1
fi
[ "$(cat "$first/usr/bin/other")" = kept ]
[ "$(listing "$second")" = "$second_listing" ] || {
  echo "make uninstall touched another DESTDIR's installation"; exit 1; }

# Nothing installed there any more: uninstalling again is refused.
if make_in uninstall DESTDIR="$first" PREFIX=/usr >/dev/null 2>&1; then
  echo "a second make uninstall did not fail"
  exit 1
fi
make_in uninstall DESTDIR="$second" PREFIX=/opt/zembrol >/dev/null
# That installation made its stage: it is gone with it.
[ ! -e "$second" ] || { echo "the second stage is left: $(listing "$second")"; exit 1; }
echo "make uninstall removed what make install put, and nothing else"
