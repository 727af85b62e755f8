#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The source package's Build-Depends are the packages scripts/install-deps
# installs for `make test`: its build group (but for g++ and make, which
# Debian's build-essential brings to every package build) and, marked
# <!nocheck>, its test group. Nothing is written.
set -euo pipefail
source_dir=$1
fields=$(awk '
  /^Build-Depends:/ { reading = 1; sub(/^Build-Depends:/, ""); print; next }
  reading && /^ / { print; next }
  { reading = 0 }
' "$source_dir/debian/control" | tr ',' '\n' | sed 's/^ *//; s/ *$//' | grep -v '^$')
names() { sed 's/ *(.*)//; s/ *<.*>//' | grep -v '^debhelper-compat$' | sort; }
declared_build=$(grep -v '<!nocheck>' <<<"$fields" | names)
declared_test=$(grep '<!nocheck>' <<<"$fields" | names)
wanted_build=$("$source_dir/scripts/install-deps" --list build | grep -vx 'g++\|make' | sort)
wanted_test=$("$source_dir/scripts/install-deps" --list test | sort)
status=0
if [ "$declared_build" != "$wanted_build" ]; then
  echo "debian/control's Build-Depends are not install-deps's build group:"
  diff <(echo "$declared_build") <(echo "$wanted_build") || true
  status=1
fi
if [ "$declared_test" != "$wanted_test" ]; then
  echo "debian/control's <!nocheck> Build-Depends are not install-deps's test group:"
  diff <(echo "$declared_test") <(echo "$wanted_test") || true
  status=1
fi
[ $status -ne 0 ] || echo "Build-Depends and install-deps name the same packages"
exit $status
