#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The door's figures, measured side by side in one run on this machine, each
# beside its goal and beside the C door kit's. `make bench` runs it on the
# build folder it has just built (make alone builds zembrol and, when
# libbenchmark-dev is installed, zembrol_bench); a sanitizer build gives
# figures that mean nothing.
#
#   bench/figures.sh [build-folder]
#   ZEMBROL_IDLE_SECONDS=20   the wait over which idle CPU is measured
#   ZEMBROL_START_RUNS=40     runs of each kind for start-to-exit
#   ZEMBROL_DISPLAY_RUNS=31   runs of each display, and of cat beside it
# Then both builds of the door side by side (see the end).
#
# The C kit's column holds the figures the field measured for the most used
# C door kit built for Linux, doing the same work in the same harness; they
# are fixed reference numbers, not measured here. The goals against
# /bin/true and `cat` are measured live, in this run, on this machine.
#
# What each figure is (the benchmarks' own files say how it is taken):
#   memory          bench/idle_nodes.cpp: 50 denied callers waiting at the
#                   closing prompt at once, each on its own pty with /FD;
#                   VmHWM from /proc/<pid>/status (the worst of the 50) and
#                   Pss from /proc/<pid>/smaps_rollup (the mean of the 50:
#                   each door's share of the pages the 50 use)
#   start to exit   bench/start_to_exit.cpp: a caller within the limit on a
#                   pty (/FD) whose terminal answers the ANSI request at
#                   once, against fork+exec of /bin/true; the reply's round
#                   trip through the pty is measured with cat and taken out;
#                   medians
#   display         bench/door_display.cpp: a 1 MiB ANSI file shown to the
#                   caller on a pty, against cat of the same bytes through
#                   the same pty; paged with the caller's Enters typed ahead
#                   (no round trips) and answered at each prompt, and sent
#                   whole; the BBS's local display on (DOOR.SYS line 6 Y)
#                   and off, and on with a sysop's terminal open; medians of
#                   the runs, the share of cat the median of the pairs shown
#                   back to back; the door's CPU time from wait4
#   idle CPU        bench/idle_nodes.cpp: utime+stime from /proc/<pid>/stat
#                   over the wait (schedstat's nanoseconds beside it)
#   link            bench/link_throughput.cpp: the serial component alone
#                   sending 1 MiB (telnet) against a plain write()
# A /proc reading that fails is left out of its figure; the count of the
# readings it was made of is printed with it.
set -euo pipefail

build=${1:-build}
bench="$build/zembrol_bench"
if [ ! -x "$bench" ]; then
  echo "figures: no $bench; install libbenchmark-dev and run make" >&2
  exit 1
fi
if grep -q '^ZEMBROL_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "figures: $build is a sanitizer build; use an optimised one" >&2
fi
type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt" 2>/dev/null)
linking=dynamic
if [ -x "$build/zembrol" ] && ! ldd "$build/zembrol" >/dev/null 2>&1; then
  linking=static
fi

# Runs the benchmarks matching a filter; prints their CSV (a header line,
# then one line per benchmark).
run() {
  "$bench" --benchmark_filter="$1" --benchmark_format=csv 2>/dev/null
}

# value CSV NAME-PATTERN COLUMN: the column of the first benchmark whose
# name matches; "-" when there is none or it is empty.
value() {
  awk -F, -v pattern="$2" -v column="$3" '
    /^name,/ {
      for (i = 1; i <= NF; i++) { name = $i; gsub(/"/, "", name); at[name] = i }
      next
    }
    {
      name = $1; gsub(/"/, "", name)
      if (name ~ pattern && (column in at) && !done) {
        print ($(at[column]) == "" ? "-" : $(at[column])); done = 1
      }
    }
    END { if (!done) print "-" }' <<<"$1"
}

# fmt FORMAT VALUE...: printf of the values, read as numbers; "-" when a
# value is missing ("-"), so that no figure is made of a failed reading.
fmt() {
  local format=$1
  shift
  awk -v format="$format" 'BEGIN {
    for (i = 1; i < ARGC; i++) if (ARGV[i] == "-") { printf "-"; exit }
    printf format, ARGV[1], ARGV[2], ARGV[3], ARGV[4]
  }' "$@"
}

# math EXPRESSION VALUE...: the expression of a, b, c (the values); "-"
# when a value is missing.
math() {
  local expression=$1
  shift
  awk 'BEGIN {
    for (i = 1; i < ARGC; i++) if (ARGV[i] == "-") { print "-"; exit }
    a = ARGV[1]; b = ARGV[2]; c = ARGV[3]
    print '"$expression"'
  }' "$@"
}

# verdict CONDITION VALUE...: met or MISSED; "not measured" when a value is
# missing.
verdict() {
  local condition=$1
  shift
  awk 'BEGIN {
    for (i = 1; i < ARGC; i++) if (ARGV[i] == "-") { print "not measured"; exit }
    a = ARGV[1]; b = ARGV[2]; c = ARGV[3]
    print (('"$condition"') ? "met" : "MISSED")
  }' "$@"
}

row() { printf '%-44s %-36s %-17s %-20s %s\n' "$@"; }

echo "Measuring (about a minute)..." >&2
idle=$(run '^IdleNodes')
display=$(run '^DisplayOnPty')
start=$(run '^StartToExit')
link=$(run '^Link(PlainWrite|Send/Telnet$)')

many=doors:50/
hwm_many=$(value "$idle" "$many" vmhwm_kib_max)
hwm_read=$(value "$idle" "$many" vmhwm_kib_read)
pss_many=$(value "$idle" "$many" pss_kib_mean)
pss_max=$(value "$idle" "$many" pss_kib_max)
pss_read=$(value "$idle" "$many" pss_kib_read)
one_cpu=$(value "$idle" 'doors:1/' cpu_pct_mean)
one_sched=$(value "$idle" 'doors:1/' sched_pct_mean)
many_cpu=$(value "$idle" "$many" cpu_pct_mean)
many_cpu_max=$(value "$idle" "$many" cpu_pct_max)
many_cpu_read=$(value "$idle" "$many" cpu_pct_read)
many_sched=$(value "$idle" "$many" sched_pct_mean)
many_sched_max=$(value "$idle" "$many" sched_pct_max)
many_sched_read=$(value "$idle" "$many" sched_pct_read)
many_clean=$(value "$idle" "$many" ended_cleanly)
waited=$(value "$idle" 'doors:1/' waited_s)

true_ms=$(value "$start" '^StartToExit' true_ms)
remote_ms=$(value "$start" '^StartToExit' remote_ms)
local_ms=$(value "$start" '^StartToExit' local_ms)
reply_ms=$(value "$start" '^StartToExit' reply_ms)
writeback_ms=$(value "$start" '^StartToExit' writeback_ms)
over_true=$(value "$start" '^StartToExit' over_true_ms)

shown() {  # shown VARIANT COLUMN: bench/door_display.cpp's kVariants
  value "$display" '^DisplayOnPty' "$1_$2"
}
cat_rate=$(value "$display" '^DisplayOnPty' cat_MiB_per_s)
paged=$(shown paged MiB_per_s)
paged_of=$(shown paged of_cat)
asked=$(shown asked MiB_per_s)
asked_of=$(shown asked of_cat)
prompts=$(shown asked prompts)
whole=$(shown whole MiB_per_s)
whole_of=$(shown whole of_cat)
paged_dark=$(shown paged_dark MiB_per_s)
paged_dark_of=$(shown paged_dark of_cat)
whole_dark=$(shown whole_dark MiB_per_s)
whole_dark_of=$(shown whole_dark of_cat)
paged_sysop=$(shown paged_sysop MiB_per_s)
paged_sysop_of=$(shown paged_sysop of_cat)
whole_sysop=$(shown whole_sysop MiB_per_s)
whole_sysop_of=$(shown whole_sysop of_cat)
asked_sysop_cpu=$(shown asked_sysop cpu_ms)
asked_dark_cpu=$(shown asked_dark cpu_ms)

plain_link=$(value "$link" '^LinkPlainWrite' bytes_per_second)
telnet_link=$(value "$link" '^LinkSend/Telnet' bytes_per_second)

printf '\nZembrol figures (%s build, %s door, %s, %s cores)\n' "${type:-?}" \
  "$linking" "$(uname -sr)" "$(nproc)"
printf 'C kit: the field'"'"'s figures for the C door kit, not measured here.\n\n'
row "figure" "measured" "C kit" "goal" "verdict"
row "------" "--------" "-----" "----" "-------"
hwm_mib=$(math 'a / 1024' "$hwm_many")
pss_mib=$(math 'a / 1024' "$pss_many")
less_reply=$(math 'a - b' "$remote_ms" "$reply_ms")
row "Waiting door, 50 at once: VmHWM (worst)" \
  "$(fmt '%.2f MiB (%d of 50 read)' "$hwm_mib" "$hwm_read")" \
  "1.7 MiB" "<= 1.7 MiB" "$(verdict 'a <= 1.7' "$hwm_mib")"
row "Waiting door, 50 at once: Pss per door" \
  "$(fmt '%.3f MiB, worst %.3f (%d read)' "$pss_mib" \
      "$(math 'a / 1024' "$pss_max")" "$pss_read")" \
  "0.13 MiB" "<= 0.13 MiB" "$(verdict 'a <= 0.13' "$pss_mib")"
row "Start to exit, caller needing no screen" \
  "$(fmt '%.2f ms - %.2f reply = %.2f ms' "$remote_ms" "$reply_ms" \
      "$less_reply")" "3.8 ms" "" ""
row "  against fork+exec of /bin/true" \
  "$(fmt '%.2f ms: door %+.2f ms' "$true_ms" "$over_true")" \
  "3.9 ms: -0.1" "<= +1.5 ms" "$(verdict 'a <= 1.5' "$over_true")"
row "1 MiB file paged, round trips taken out" \
  "$(fmt '%.0f MiB/s = %.2f of cat (%.0f)' "$paged" "$paged_of" \
      "$cat_rate")" \
  "0.36 MiB/s" ">= 0.8 of cat" "$(verdict 'a >= 0.8' "$paged_of")"
row "The same file sent whole" \
  "$(fmt '%.0f MiB/s = %.2f of cat' "$whole" "$whole_of")" \
  "0.19 MiB/s" "keep: >= 0.9 of cat" "$(verdict 'a >= 0.9' "$whole_of")"
row "  paged, Enter answered at each prompt" \
  "$(fmt '%.0f MiB/s = %.2f of cat, %d prompts' "$asked" "$asked_of" \
      "$prompts")" "" "" ""
row "  local display off: paged, typed ahead" \
  "$(fmt '%.0f MiB/s = %.2f of cat' "$paged_dark" "$paged_dark_of")" "" "" ""
row "  local display off: sent whole" \
  "$(fmt '%.0f MiB/s = %.2f of cat' "$whole_dark" "$whole_dark_of")" "" "" ""
row "Sysop's terminal open: paged, typed ahead" \
  "$(fmt '%.0f MiB/s = %.2f of cat' "$paged_sysop" "$paged_sysop_of")" \
  "" ">= 0.9 of cat" "$(verdict 'a >= 0.9' "$paged_sysop_of")"
row "Sysop's terminal open: sent whole" \
  "$(fmt '%.0f MiB/s = %.2f of cat' "$whole_sysop" "$whole_sysop_of")" \
  "" ">= 0.9 of cat" "$(verdict 'a >= 0.9' "$whole_sysop_of")"
row "Door CPU, paged, answered: sysop's terminal" \
  "$(fmt '%.1f ms = %.2f x local display off (%.1f)' "$asked_sysop_cpu" \
      "$(math 'a / b' "$asked_sysop_cpu" "$asked_dark_cpu")" \
      "$asked_dark_cpu")" \
  "" "<= 2 x display off" \
  "$(verdict 'a <= 2 * b' "$asked_sysop_cpu" "$asked_dark_cpu")"
row "  logon at the console (no link, no reply)" \
  "$(fmt '%.2f ms' "$local_ms")" "" "" ""
row "  of which the drop file's write-back" \
  "$(fmt '%.2f ms (fsync kept)' "$writeback_ms")" "" "" ""
row "CPU waiting at a prompt, 1 door" \
  "$(fmt '%.3f %% (sched %.3f %%)' "$one_cpu" "$one_sched")" "" "< 0.5 %" \
  "$(verdict 'a < 0.5 && b < 0.5' "$one_cpu" "$one_sched")"
row "CPU waiting at a prompt, 50: mean" \
  "$(fmt '%.3f %% (sched %.3f %%), %d read' "$many_cpu" "$many_sched" \
      "$many_sched_read")" "" "< 0.5 %" \
  "$(verdict 'a < 0.5 && b < 0.5' "$many_cpu" "$many_sched")"
row "CPU waiting at a prompt, 50: worst" \
  "$(fmt '%.3f %% (sched %.3f %%), %d read' "$many_cpu_max" \
      "$many_sched_max" "$many_cpu_read")" "" "< 0.5 %" \
  "$(verdict 'a < 0.5 && b < 0.5' "$many_cpu_max" "$many_sched_max")"
row "The link alone, telnet, against write()" \
  "$(fmt '%.0f of %.0f MiB/s = %.2f' \
      "$(math 'a / 1048576' "$telnet_link")" \
      "$(math 'a / 1048576' "$plain_link")" \
      "$(math 'a / b' "$telnet_link" "$plain_link")")" "" "" ""
printf '\nIdle CPU over %s s of waiting; %s of 50 doors ended cleanly at Enter.\n' \
  "$(fmt '%.0f' "$waited")" "$many_clean"

# ---------------------------------------------------------------------------
# Both builds of the door side by side: the door of the build folder (the
# hardened one linked against the shared libraries, unless the folder was
# configured with ZEMBROL_STATIC_DOOR=ON) and the statically linked door
# that `make static` builds beside it (build/static/zembrol, made of the
# same objects), each waiting at the closing prompt alone and fifty at once
# (bench/idle_nodes.cpp, ZEMBROL_BENCH_DOOR naming the second door). The
# goals are the shared door's: a sysop who runs the packaged door.
static_door="$build/static/zembrol"
if [ -x "$static_door" ]; then
  echo "Measuring the static door beside it (about a minute)..." >&2
  # The doors start in their node folders: the program by its full path.
  static_full=$(realpath "$static_door")
  static_idle=$(ZEMBROL_BENCH_DOOR="$static_full" run '^IdleNodes')
  static_start=$(ZEMBROL_BENCH_DOOR="$static_full" run '^StartToExit')
  door_of() {  # door_of CSV DOORS COLUMN: the figure in KiB, as MiB
    math 'a / 1024' "$(value "$1" "doors:$2/" "$3")"
  }
  own_one=$(door_of "$idle" 1 pss_kib_mean)
  own_many=$(door_of "$idle" 50 pss_kib_mean)
  own_hwm=$(door_of "$idle" 50 vmhwm_kib_max)
  static_one=$(door_of "$static_idle" 1 pss_kib_mean)
  static_many=$(door_of "$static_idle" 50 pss_kib_mean)
  static_hwm=$(door_of "$static_idle" 50 vmhwm_kib_max)
  static_read=$(value "$static_idle" "$many" pss_kib_read)
  both() { printf '%-36s %-20s %-20s %-14s %s\n' "$@"; }
  printf '\nBoth builds, waiting at the closing prompt (%s of 50 static doors read)\n\n' \
    "$static_read"
  goal() { [ "$linking" = dynamic ] && verdict "$@" || echo ""; }
  own_name=$([ "$linking" = dynamic ] && echo "shared-library door" || echo "build's door")
  both "figure" "$own_name" "static door" "goal (shared)" "verdict"
  both "------" "-------------" "-----------" "--------------" "-------"
  both "Pss per door, 50 at once" "$(fmt '%.3f MiB' "$own_many")" \
    "$(fmt '%.3f MiB' "$static_many")" "<= 200 KiB" \
    "$(goal 'a * 1024 <= 200' "$own_many")"
  both "Pss of one door alone" "$(fmt '%.2f MiB' "$own_one")" \
    "$(fmt '%.2f MiB' "$static_one")" "<= 1.0 MiB" \
    "$(goal 'a <= 1.0' "$own_one")"
  both "VmHWM, worst of 50" "$(fmt '%.2f MiB' "$own_hwm")" \
    "$(fmt '%.2f MiB' "$static_hwm")" "" ""
  # Start to exit against /bin/true, each door with its own run of
  # /bin/true beside it (the runs alternate within each benchmark).
  static_over=$(value "$static_start" '^StartToExit' over_true_ms)
  both "Start to exit against /bin/true" "$(fmt '%+.2f ms' "$over_true")" \
    "$(fmt '%+.2f ms' "$static_over")" "" ""
else
  printf '\nNo %s to set beside it: make static builds it.\n' "$static_door"
fi
