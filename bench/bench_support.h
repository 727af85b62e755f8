// SPDX-License-Identifier: MIT
// What the benchmarks share: readings of a process from /proc, each of
// which may fail (the process has gone, the kernel keeps no such count) and
// then gives no value rather than a number that would be averaged in; the
// pty as a BBS hands it to a door; and the pty's own round trip, which the
// figures take out of a door's times where a caller's answer is part of
// the run.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "run_door.h"

namespace bench {

// utime + stime of a process from /proc/<pid>/stat, in seconds.
std::optional<double> CpuSeconds(pid_t pid);
// The scheduler's own count of a process's time on a CPU, from
// /proc/<pid>/schedstat, in seconds (to the nanosecond, where utime and
// stime count in clock ticks).
std::optional<double> ScheduledSeconds(pid_t pid);
// A "Key: value kB" line of a /proc/<pid> file, in KiB: VmHWM or VmRSS of
// "status", Pss of "smaps_rollup".
std::optional<double> ProcKib(pid_t pid, const std::string& file,
                              const std::string& key);

// The mean, the largest and the count of the values that were read.
struct Summary {
  double mean = 0;
  double max = 0;
  int count = 0;
};
Summary Summarise(const std::vector<std::optional<double>>& values);

double Median(std::vector<double> values);

// The slave side in raw mode, as a door or a BBS's terminal line has it:
// no echo and no line editing by the pty itself.
void MakeRaw(const fakes::PtyPair& pty);

// The median time, in milliseconds, of one keystroke's round trip through
// the pty: the far side writes a byte, `cat` on the slave side wakes, reads
// it and writes it back, and the far side reads it. It is what a caller's
// answer costs a door's run besides the door's own work.
double EchoRoundTripMs(const fakes::PtyPair& pty, int trips);

}  // namespace bench
