# SPDX-License-Identifier: GPL-3.0-or-later
# What the benchmark scripts measure of a process, sourced by each of them.

# User + system clock ticks of a process and its threads so far, -1 once it
# is gone. The fields are counted after the command's name, which may hold
# spaces and parentheses.
ticks() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || { echo -1; return; }
    stat=${stat##*) }
    set -- $stat
    echo $((${12} + ${13}))
}

# A field of a process's status in KiB (VmRSS, VmHWM), nothing once it is gone.
kib() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status" 2>/dev/null || true; }
