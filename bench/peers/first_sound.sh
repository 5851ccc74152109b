#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The time from Play to the first sound at a real sound server, however long
# the medium sat loaded, for Tunovar beside gst-play-1.0 on the same server:
#   bench/peers/first_sound.sh [ROUNDS] [BUILD] [BASE_BUILD] [HELD_MS...]
#  - Play after Open Files, a file chosen, OK and a wait of each HELD_MS
#    (default 60000 10000 3000 100, the longest first to end soonest), for WAV, MIDI, the sound of AVI and
#    MPEG, and CD audio (a disc image's first track);
#  - Play after Stop and after the player control's pause, 3 s later (WAV);
#  - the silence of Repeat's restart (WAV, MIDI) and between play-list entries
#    (three of each kind, or a disc's two tracks);
#  - gst-play-1.0 from its start to its sound (it has no CD disc image);
#  - on PipeWire's PulseAudio server: WAV's first Play, the play lists and
#    gst-play-1.0 again.
# Every case runs ROUNDS times (default 5) with a server of its own, the
# cases side by side; medians in milliseconds. BASE_BUILD, when given, is
# another build of bench_first_sound (say, before a change), run alike.
# Tunovar is driven through its windows (main window and Open Files, made as
# start-up makes them, offscreen), with the pulse sink; the pause is the
# player control's own.
set -euo pipefail
rounds=${1:-5}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${2:-$here/../../build}" && pwd)
base=${3:+$(cd "$3" && pwd)}
shift $(($# < 3 ? $# : 3))
held=("${@:-60000 10000 3000 100}")
read -r -a held <<<"${held[*]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

cases=()
for h in "${held[@]}"; do
    for kind in wav midi avi mpeg cd; do cases+=("first $kind $h"); done
done
cases+=("stop wav 3000" "pause wav 3000" "repeat wav 0" "repeat midi 0")
lists=("list wav 0" "list midi 0" "list avi 0" "list mpeg 0" "list cd 0")
cases+=("${lists[@]}")
for kind in wav midi avi mpeg; do cases+=("gst-play $kind 0"); done
pipewire=("first wav 100" "first wav 3000" "${lists[@]}" "gst-play wav 0")

# One line per case and build: "<build> <case> <median>".
run() {
    local who=$1 binary=$2 server=$3 scenario=$4 kind=$5 heldMs=$6 line
    line=$("$binary" "$scenario" "$kind" "$heldMs" "$rounds" $server 2>/dev/null | tail -1) || line=""
    echo "$who|$server|$scenario $kind $heldMs|${line:-failed}"
}
export -f run
export rounds
{
    for c in "${cases[@]}"; do
        echo "tunovar $build/bench/bench_first_sound pulseaudio $c"
        if [[ -n $base && $c != gst-play* ]]; then
            echo "base $base/bench/bench_first_sound pulseaudio $c"
        fi
    done
    for c in "${pipewire[@]}"; do
        echo "tunovar $build/bench/bench_first_sound pipewire $c"
        if [[ -n $base && $c != gst-play* ]]; then
            echo "base $base/bench/bench_first_sound pipewire $c"
        fi
    done
} | xargs -P 12 -L 1 bash -c 'run "$@"' _ >"$work/lines"

median() { sed -n 's/.*median \(-\?[0-9]*\) ms.*/\1/p' <<<"$1"; }
figure() {
    local line
    line=$(grep -F "$1|$2|$3|" "$work/lines" | cut -d'|' -f4) || true
    [[ -z $line ]] && { echo "-"; return; }
    [[ $line == failed ]] && { echo "failed"; return; }
    local m
    m=$(median "$line")
    [[ $m == -1 ]] && echo "none" || echo "$m"
}

printf 'Play to first sound, ms, medians of %s (repeat, list: the longest silence)\n' "$rounds"
for server in pulseaudio pipewire; do
    printf '\n%s\n%-22s %10s %10s %10s\n' "$server" "case" "tunovar" "base" "gst-play"
    list=("${cases[@]}")
    [[ $server == pipewire ]] && list=("${pipewire[@]}")
    for c in "${list[@]}"; do
        [[ $c == gst-play* ]] && continue
        read -r scenario kind heldMs <<<"$c"
        label="$scenario $kind"
        [[ $scenario == first || $scenario == stop || $scenario == pause ]] && label+=" ${heldMs}ms"
        gst="-"
        [[ $scenario == first ]] && gst=$(figure tunovar "$server" "gst-play $kind 0")
        printf '%-22s %10s %10s %10s\n' "$label" "$(figure tunovar "$server" "$c")" \
            "$( [[ -n $base ]] && figure base "$server" "$c" || echo -)" "$gst"
    done
done
echo
echo "raw:"
sort "$work/lines"
