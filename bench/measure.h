// SPDX-License-Identifier: GPL-3.0-or-later
// What the benchmarks measure of a process, read one way for all of them
// (measure.sh does the same for the scripts).
#pragma once

#include <sys/types.h>

// The resident memory of a process (this one by default) in KiB, from the
// kernel's own count: now (VmRSS), and the most since it started (VmHWM);
// -1 once it is gone.
long ResidentKiB(pid_t pid = 0);
long PeakResidentKiB(pid_t pid = 0);

// A benchmark runs headless unless a platform is asked for: the figures are
// the player's, not a window system's.
void DefaultToOffscreen();
