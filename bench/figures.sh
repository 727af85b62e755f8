#!/usr/bin/env bash
# The door's figures, measured side by side in one run on this machine, each
# beside its goal. `make bench` runs it on the build folder it has just
# built (make alone builds zembrol and, when libbenchmark-dev is installed,
# zembrol_bench); a sanitizer build gives figures that mean nothing.
#
#   bench/figures.sh [build-folder]
#   ZEMBROL_IDLE_SECONDS=20   the wait over which idle CPU is measured
#   ZEMBROL_START_RUNS=20     runs of each kind for start-to-exit
#
# What each figure is (the benchmarks' own files say how it is taken):
#   idle CPU        bench/idle_nodes.cpp: denied callers waiting at the
#                   closing prompt, one door and 50 at once, each on its own
#                   pty with /FD; utime+stime from /proc/<pid>/stat over the
#                   wait (schedstat's nanoseconds beside it), per door
#   peak memory     the same doors' VmHWM
#   display         bench/door_display.cpp: the door shows a 1 MiB ANSI file
#                   to a telnet peer on a socketpair (fd:3), against the same
#                   bytes copied through a socketpair in 64 KiB writes; once
#                   with the BBS's local display on (DOOR.SYS line 6 Y) and
#                   once off (N: no local copy), to show where the cost lies
#   link            bench/link_throughput.cpp: the serial component alone
#                   sending 1 MiB (telnet) against a plain write()
#   start-to-exit   bench/start_to_exit.cpp: a caller within the limit whose
#                   terminal answers the ANSI request at once, against a
#                   local logon (COM0) of the same drop file; medians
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

# Runs the benchmarks matching a filter; prints their CSV (a header line,
# then one line per benchmark).
run() {
  "$bench" --benchmark_filter="$1" --benchmark_format=csv 2>/dev/null
}

# value CSV NAME-PATTERN COLUMN: the column of the first benchmark whose
# name matches; "-" when there is none.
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

# calc EXPRESSION: evaluated by awk, with numbers given as -v a=... b=...
calc() {
  local expression=$1
  shift
  awk "$@" "BEGIN { printf $expression }"
}

echo "Measuring (about a minute and a half)..." >&2
idle=$(run '^IdleNodes')
display=$(run '^Display')
link=$(run '^Link(PlainWrite|Send/Telnet$)')
start=$(run '^StartToExit')

one_cpu=$(value "$idle" 'doors:1/' cpu_pct_mean)
one_sched=$(value "$idle" 'doors:1/' sched_pct_mean)
many_cpu=$(value "$idle" 'doors:50/' cpu_pct_mean)
many_cpu_max=$(value "$idle" 'doors:50/' cpu_pct_max)
many_sched=$(value "$idle" 'doors:50/' sched_pct_mean)
many_sched_max=$(value "$idle" 'doors:50/' sched_pct_max)
many_clean=$(value "$idle" 'doors:50/' ended_cleanly)
waited=$(value "$idle" 'doors:1/' waited_s)
hwm_one=$(value "$idle" 'doors:1/' vmhwm_kib_max)
hwm_many=$(value "$idle" 'doors:50/' vmhwm_kib_max)
copy_rate=$(value "$display" '^DisplayPlainCopy' MiB_per_s)
paged_rate=$(value "$display" 'whole:0/local:1' MiB_per_s)
whole_rate=$(value "$display" 'whole:1/local:1' MiB_per_s)
paged_dark=$(value "$display" 'whole:0/local:0' MiB_per_s)
whole_dark=$(value "$display" 'whole:1/local:0' MiB_per_s)
plain_link=$(value "$link" '^LinkPlainWrite' bytes_per_second)
telnet_link=$(value "$link" '^LinkSend/Telnet' bytes_per_second)
local_ms=$(value "$start" '^StartToExit' local_ms)
remote_ms=$(value "$start" '^StartToExit' remote_ms)
difference_ms=$(value "$start" '^StartToExit' difference_ms)

verdict() {  # verdict CONDITION-EXPRESSION -v ...
  local expression=$1
  shift
  awk "$@" "BEGIN { print (($expression) ? \"met\" : \"MISSED\") }"
}

pct() { awk -v x="$1" 'BEGIN { printf "%.3f %%", x }'; }
mib() { awk -v x="$1" 'BEGIN { printf "%.1f MiB/s", x }'; }

printf '\nZembrol figures (%s build, %s, %s cores)\n\n' "${type:-?}" \
  "$(uname -sr)" "$(nproc)"
printf '%-46s %-30s %-12s %s\n' "figure" "measured" "goal" "verdict"
printf '%-46s %-30s %-12s %s\n' "------" "--------" "----" "-------"
printf '%-46s %-30s %-12s %s\n' \
  "CPU waiting at a prompt, 1 door" \
  "$(pct "$one_cpu") (sched $(pct "$one_sched"))" "< 0.5 %" \
  "$(verdict 'a < 0.5 && b < 0.5' -v a="$one_cpu" -v b="$one_sched")"
printf '%-46s %-30s %-12s %s\n' \
  "CPU waiting at a prompt, 50 at once, mean" \
  "$(pct "$many_cpu") (sched $(pct "$many_sched"))" "< 0.5 %" \
  "$(verdict 'a < 0.5 && b < 0.5' -v a="$many_cpu" -v b="$many_sched")"
printf '%-46s %-30s %-12s %s\n' \
  "CPU waiting at a prompt, 50 at once, worst" \
  "$(pct "$many_cpu_max") (sched $(pct "$many_sched_max"))" "< 0.5 %" \
  "$(verdict 'a < 0.5 && b < 0.5' -v a="$many_cpu_max" -v b="$many_sched_max")"
printf '%-46s %-30s %-12s %s\n' \
  "Peak memory of a waiting door (VmHWM)" \
  "$(awk -v a="$hwm_one" -v b="$hwm_many" \
       'BEGIN { printf "%.1f MiB (worst of 50: %.1f)", a/1024, b/1024 }')" \
  "< 8 MiB" \
  "$(verdict 'a < 8192 && b < 8192' -v a="$hwm_one" -v b="$hwm_many")"
printf '%-46s %-30s %-12s %s\n' \
  "1 MiB ANSI file, plain copy on a socketpair" "$(mib "$copy_rate")" "" ""
printf '%-46s %-30s %-12s %s\n' \
  "DisplayTextFile, paged (Enter at each page)" \
  "$(mib "$paged_rate") = $(calc '"%.1f %%", 100 * a / b' -v a="$paged_rate" \
      -v b="$copy_rate")" ">= 50 %" \
  "$(verdict 'a >= b / 2' -v a="$paged_rate" -v b="$copy_rate")"
printf '%-46s %-30s %-12s %s\n' \
  "DisplayTextFile, sent whole (cursor moves)" \
  "$(mib "$whole_rate") = $(calc '"%.1f %%", 100 * a / b' -v a="$whole_rate" \
      -v b="$copy_rate")" ">= 50 %" \
  "$(verdict 'a >= b / 2' -v a="$whole_rate" -v b="$copy_rate")"
printf '%-46s %-30s %-12s %s\n' \
  "  the same, local display off: paged" \
  "$(mib "$paged_dark") = $(calc '"%.1f %%", 100 * a / b' -v a="$paged_dark" \
      -v b="$copy_rate")" "" ""
printf '%-46s %-30s %-12s %s\n' \
  "  the same, local display off: sent whole" \
  "$(mib "$whole_dark") = $(calc '"%.1f %%", 100 * a / b' -v a="$whole_dark" \
      -v b="$copy_rate")" "" ""
printf '%-46s %-30s %-12s %s\n' \
  "The link alone, telnet, against write()" \
  "$(calc '"%.0f of %.0f MiB/s = %.1f %%", a / 1048576, b / 1048576, \
      100 * a / b' -v a="$telnet_link" -v b="$plain_link")" "" ""
printf '%-46s %-30s %-12s %s\n' \
  "Start to exit, allowed caller, remote - local" \
  "$(calc '"%.1f - %.1f = %+.1f ms", a, b, c' -v a="$remote_ms" \
      -v b="$local_ms" -v c="$difference_ms")" "<= 50 ms" \
  "$(verdict 'c <= 50' -v c="$difference_ms")"
printf '\nIdle CPU over %s s of waiting; %s of 50 doors ended cleanly at Enter.\n' \
  "$(awk -v x="$waited" 'BEGIN { printf "%.0f", x }')" "$many_clean"
