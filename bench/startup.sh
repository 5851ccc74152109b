#!/usr/bin/env bash
# Start-up time and idle memory of the player against the floor, under a
# private Xvfb display:  bench/startup.sh [RUNS] [BUILD]
set -euo pipefail
runs=${1:-15}
build=${2:-$(cd "$(dirname "$0")/.." && pwd)/build}
display=:$((100 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb' EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display XDG_RUNTIME_DIR=$(mktemp -d)
cd "$(mktemp -d)"
"$build/bench/bench_startup" "$runs" "$build/tunovar" "$build/bench/floor_window"
