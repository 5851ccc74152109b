#!/usr/bin/env bash
# Playback costs, headless:  bench/playback.sh [SECONDS] [ENTRIES] [BUILD]
#  - CPU time of playing a SECONDS-long WAV in the player (10 ms monitor
#    included) against gst-play-1.0 playing it to the same sink;
#  - the gap between play-list entries over ENTRIES short WAVs.
set -euo pipefail
seconds=${1:-30}
entries=${2:-60}
build=${3:-$(cd "$(dirname "$0")/.." && pwd)/build}
export QT_QPA_PLATFORM=offscreen
"$build/bench/bench_playback_cpu" "$seconds"
"$build/bench/bench_playback_gap" "$entries"
