#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CPU time per second of playback, the player control against gst-play-1.0:
#   bench/peers/media_cpu.sh audio [SECONDS] [RUNS] [SINK] [BUILD]
#       the same WAV and MIDI file to the same sink, headless. gst-play-1.0
#       asks itself for position and length every 100 ms; the control is
#       asked as often, and then as often as the playback monitor asks it
#       (every 10 ms).
#   bench/peers/media_cpu.sh video [SECONDS] [RUNS] [SIZE] [BUILD]
#       a Motion JPEG AVI of SIZE on an X server of its own (Xvfb, whose own
#       time is not counted): the player's own video window against a video
#       sink's own window in the player (the plain X sink, which needs no
#       graphics card, and the OpenGL sink that GStreamer picks by itself),
#       and gst-play-1.0 to the plain X sink.
# The CPU time of each process (all its threads) is read while it plays, from
# its second second to one second before the end, so that starting (plugins,
# soundfont) and ending count for neither side; the median of RUNS runs.
set -euo pipefail
kind=${1:-audio}
seconds=${2:-12}
runs=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
build=${5:-$here/../../build}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
tick=$(getconf CLK_TCK)
window=$((seconds - 3))

. "$here/../measure.sh"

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

case $kind in
audio)
  sink=${4:-fakesink sync=true}
  export QT_QPA_PLATFORM=offscreen
  # Eight notes a second.
  "$build/bench/bench_playback_cpu" files "$folder" "$seconds" "$seconds" 125 2>/dev/null
  echo "CPU ms per second of playback ($seconds s files, median of $runs, sink \"$sink\")"
  printf '%-10s %10s %14s %8s %14s\n' file gst-play "control 100ms" ratio "control 10ms"
  for file in long.wav long.mid; do
    theirs=$(per_second gst-play-1.0 -q --no-interactive --audiosink="$sink" "$folder/$file")
    ours=$(per_second "$build/bench/bench_playback_cpu" control "$folder/$file" "$sink" 100)
    monitor=$(per_second "$build/bench/bench_playback_cpu" control "$folder/$file" "$sink" 10)
    awk -v f="$file" -v t="$theirs" -v o="$ours" -v m="$monitor" \
      'BEGIN { printf "%-10s %10.1f %14.1f %8.2f %14.1f\n", f, t, o, (t > 0 ? o / t : 0), m }'
  done
  ;;
video)
  size=${4:-640x480}
  exec 3> >(cat > "$folder/display")
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 2>/dev/null &
  server=$!
  trap 'kill $server; rm -rf "$folder"' EXIT
  until [ -s "$folder/display" ]; do sleep 0.1; done
  export DISPLAY=":$(cat "$folder/display")" QT_QPA_PLATFORM=xcb
  gst-launch-1.0 -q videotestsrc num-buffers=$((seconds * 25)) pattern=ball \
    ! "video/x-raw,width=${size%x*},height=${size#*x},framerate=25/1" \
    ! jpegenc ! avimux ! filesink location="$folder/bench.avi"
  audio="fakesink sync=true"
  play() { per_second "$build/bench/bench_playback_cpu" control "$folder/bench.avi" "$audio" 10 "$@"; }
  echo "CPU ms per second of video playback ($size, 25 fps, $seconds s, median of $runs)"
  printf '%-34s %8s\n' "player, its own window" "$(play)"
  printf '%-34s %8s\n' "player, ximagesink's window" "$(play ximagesink)"
  printf '%-34s %8s\n' "player, glimagesink's window" "$(play glimagesink)"
  printf '%-34s %8s\n' "gst-play-1.0, ximagesink" "$(per_second gst-play-1.0 -q --no-interactive --audiosink="$audio" --videosink=ximagesink "$folder/bench.avi")"
  ;;
*)
  echo "usage: $0 audio|video [SECONDS] [RUNS] [SINK|SIZE] [BUILD]" >&2
  exit 2
  ;;
esac
