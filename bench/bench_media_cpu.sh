#!/usr/bin/env bash
# CPU time per second of playback, the player control against gst-play-1.0,
# each playing the same WAV and MIDI file to the same sink, in one run:
#   bench/bench_media_cpu.sh [SECONDS] [RUNS] [SINK] [BUILD]
# The CPU time of each process (all its threads) is read while it plays, from
# its second second to one second before the end, so that starting (plugins,
# soundfont) and ending count for neither side; the median of RUNS runs.
# gst-play-1.0 asks itself for position and length every 100 ms; the control
# is asked as often, and then as often as the playback monitor asks it
# (every 10 ms).
set -euo pipefail
seconds=${1:-12}
runs=${2:-3}
sink=${3:-fakesink sync=true}
build=${4:-$(cd "$(dirname "$0")/.." && pwd)/build}
export QT_QPA_PLATFORM=offscreen
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$build/bench/bench_media_cpu" write "$folder" "$seconds" 2>/dev/null
tick=$(getconf CLK_TCK)
window=$((seconds - 3))

# CPU ticks (user + system) a process has used so far.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# CPU milliseconds per second of steady playback of the command given.
per_second() {
  for _ in $(seq "$runs"); do
    "$@" >/dev/null 2>&1 &
    local pid=$! first last
    sleep 2
    first=$(ticks $pid)
    sleep "$window"
    last=$(ticks $pid)
    wait $pid
    echo $(((last - first) * 1000 / tick))
  done | sort -n | awk -v w="$window" '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / w }'
}

echo "CPU ms per second of playback ($seconds s files, median of $runs, sink \"$sink\")"
printf '%-10s %10s %14s %8s %14s\n' file gst-play "control 100ms" ratio "control 10ms"
for file in bench.wav bench.mid; do
  theirs=$(per_second gst-play-1.0 -q --no-interactive --audiosink="$sink" "$folder/$file")
  ours=$(per_second "$build/bench/bench_media_cpu" play "$folder/$file" "$sink" 100)
  monitor=$(per_second "$build/bench/bench_media_cpu" play "$folder/$file" "$sink" 10)
  awk -v f="$file" -v t="$theirs" -v o="$ours" -v m="$monitor" \
    'BEGIN { printf "%-10s %10.1f %14.1f %8.2f %14.1f\n", f, t, o, (t > 0 ? o / t : 0), m }'
done
