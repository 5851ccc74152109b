#!/usr/bin/env bash
# CPU time per second of video playback on an X server of its own (Xvfb):
# the player's own video window against a video sink's own window in the
# player (the plain X sink, which needs no graphics card, and the OpenGL sink
# that GStreamer picks by itself), and gst-play-1.0 to the plain X sink; all
# play the same Motion JPEG AVI.
#   bench/bench_video_cpu.sh [SECONDS] [RUNS] [SIZE] [BUILD]
# CPU time of each process (all threads) from its second second to one second
# before the end; the median of RUNS runs. Xvfb's own time is not counted.
set -euo pipefail
seconds=${1:-12}
runs=${2:-3}
size=${3:-640x480}
build=${4:-$(cd "$(dirname "$0")/.." && pwd)/build}
folder=$(mktemp -d)
exec 3> >(cat > "$folder/display")
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 2>/dev/null &
server=$!
trap 'kill $server; rm -rf "$folder"' EXIT
until [ -s "$folder/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$folder/display")" QT_QPA_PLATFORM=xcb
gst-launch-1.0 -q videotestsrc num-buffers=$((seconds * 25)) pattern=ball \
  ! "video/x-raw,width=${size%x*},height=${size#*x},framerate=25/1" \
  ! jpegenc ! avimux ! filesink location="$folder/bench.avi"
tick=$(getconf CLK_TCK)
window=$((seconds - 3))
audio="fakesink sync=true"

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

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

echo "CPU ms per second of video playback ($size, 25 fps, $seconds s, median of $runs)"
printf '%-34s %8s\n' "player, its own window" "$(per_second "$build/bench/bench_media_cpu" play "$folder/bench.avi" "$audio" 10)"
printf '%-34s %8s\n' "player, ximagesink's window" "$(per_second "$build/bench/bench_media_cpu" play "$folder/bench.avi" "$audio" 10 ximagesink)"
printf '%-34s %8s\n' "player, glimagesink's window" "$(per_second "$build/bench/bench_media_cpu" play "$folder/bench.avi" "$audio" 10 glimagesink)"
printf '%-34s %8s\n' "gst-play-1.0, ximagesink" "$(per_second gst-play-1.0 -q --no-interactive --audiosink="$audio" --videosink=ximagesink "$folder/bench.avi")"
