#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Playback costs against the floors and the players Linux users run:
#   bench/peers/playback.sh [ROUNDS] [ENTRIES] [BUILD] [BASE_BUILD]
#  - CPU while playing a 30 s WAV and a 10 s MIDI file: each program on an Xvfb
#    of its own, so the server's CPU it causes is its own too; the programs
#    interleaved, ROUNDS rounds, medians, in CPU seconds per 10 s of playback
#    (user + system, the program's and the X server's). Every program plays to
#    a sink that only keeps time. BASE_BUILD, when given, adds the player of
#    another build (with the same benchmark programs) to compare before/after.
#  - the resident memory of each program in the same runs: its peak from its
#    start (VmHWM, loading included) and the median of the readings taken every
#    half second while measured, medians of the rounds.
#  - the same while not playing, WAV rows only: the windows shown with nothing
#    loaded, or with the WAV paused (the monitor ticks on), beside a Qt event
#    loop with an idle 10 ms timer.
#  - the gap between play-list entries over ENTRIES short WAVs.
# A player that is not installed, or that cannot play a kind, shows "-".
set -euo pipefail
rounds=${1:-5}
entries=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${3:-$here/../../build}" && pwd)
base=${4:+$(cd "$4" && pwd)}
wav_s=30 midi_s=10
# Measured from this many seconds after the start, for this long: the loading
# is left out, the program is playing all along.
settle=2 wav_window=12 midi_window=6
sink="fakesink sync=true"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/bench_playback_cpu" files "$work" "$wav_s" "$midi_s"
hz=$(getconf CLK_TCK)

. "$here/../measure.sh"
. "$here/peers.sh"
PeersSetUp "$work"

# The command line of a row for a file, or nothing when it cannot play it.
command_of() {
    local row=$1 file=$2
    case $row in
    "tunovar, shown") echo "$build/bench/bench_playback_cpu shown $file" ;;
    "tunovar, hidden") echo "$build/bench/bench_playback_cpu hidden $file" ;;
    "base, shown") echo "$base/bench/bench_playback_cpu shown $file" ;;
    "base, hidden") echo "$base/bench/bench_playback_cpu hidden $file" ;;
    # Not playing: nothing loaded, or paused; only the WAV rows.
    "tunovar, idle") [[ $file == *.wav ]] && echo "$build/bench/bench_playback_cpu idle $file" ;;
    "tunovar, paused") [[ $file == *.wav ]] && echo "$build/bench/bench_playback_cpu paused $file" ;;
    "floor: idle 10 ms Qt timer") [[ $file == *.wav ]] && echo "$build/bench/bench_playback_cpu timer" ;;
    "floor: playbin + Qt timer") echo "$build/bench/bench_playback_cpu floor $file" ;;
    "X floor: playbin + Xlib") echo "$build/bench/x_floor $file" ;;
    gst-play-1.0) command -v gst-play-1.0 >/dev/null && echo "gst-play-1.0 -q --no-interactive --audiosink=fakesink%sync=true $file" ;;
    "audacious, skinned Qt") PeerInstalled audacious && echo "audacious -Q -p $file" ;;
    "audacious, GTK") PeerInstalled audacious && echo "audacious -G -p $file" ;;
    # qmmp plays MIDI through WildMidi, which takes no soundfont.
    "qmmp, skinned") PeerInstalled qmmp && [[ $file != *.mid ]] && echo "qmmp $file" ;;
    esac
    return 0
}

# Runs one row on one file under an Xvfb of its own; prints "own x peak steady":
# CPU seconds per 10 s of playback, resident KiB; or "- - - -" when the
# program is missing or ended before the window closed.
measure() {
    local row=$1 file=$2 window=$3
    local cmd
    cmd=$(command_of "$row" "$file")
    [[ -n $cmd ]] || { echo "- - - -"; return; }
    local home=$work/home-$RANDOM$RANDOM
    PeerHome "$home"
    Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp 9>"$home/display" >/dev/null 2>&1 &
    local xvfb=$!
    for _ in $(seq 100); do [[ -s $home/display ]] && break; sleep 0.05; done
    local display=:$(cat "$home/display")
    # The sink's description is one argument; %-escaped above to survive word splitting.
    local args=()
    for word in $cmd; do args+=("${word//%/ }"); done
    (PeerExport "$home"; DISPLAY=$display exec "${args[@]}" >/dev/null 2>&1) &
    local pid=$!
    sleep "$settle"
    local own0 x0 own1 x1
    own0=$(ticks $pid) x0=$(ticks $xvfb)
    # Read apart, so that the reading leaves the window's length as it is.
    (while true; do kib $pid VmRSS; sleep 0.5; done) >"$home/resident" &
    local reader=$!
    sleep "$window"
    own1=$(ticks $pid) x1=$(ticks $xvfb)
    local peak
    peak=$(kib $pid VmHWM)
    kill $reader 2>/dev/null || true
    wait $reader 2>/dev/null || true
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    kill $xvfb 2>/dev/null || true
    wait $xvfb 2>/dev/null || true
    if ((own0 < 0 || own1 < 0)) || [[ -z $peak ]]; then
        echo "- - - -"
    else
        sort -n "$home/resident" | awk -v o=$((own1 - own0)) -v x=$((x1 - x0)) -v hz="$hz" \
            -v w="$window" -v peak="$peak" '
            { v[NR] = $1 }
            END { printf "%.3f %.3f %d %d\n", o / hz * 10 / w, x / hz * 10 / w, peak, v[int((NR + 1) / 2)] }'
    fi
}

rows=("tunovar, shown" "tunovar, hidden")
[[ -n $base ]] && rows+=("base, shown" "base, hidden")
rows+=("tunovar, idle" "tunovar, paused" "floor: idle 10 ms Qt timer"
       "floor: playbin + Qt timer" "X floor: playbin + Xlib" gst-play-1.0
       "audacious, skinned Qt" "audacious, GTK" "qmmp, skinned")

results=$work/results
: >"$results"
for round in $(seq "$rounds"); do
    for kind in wav mid; do
        file=$work/long.$kind window=$wav_window
        [[ $kind == mid ]] && window=$midi_window
        for row in "${rows[@]}"; do
            printf '%s\t%s\t%s\n' "$row" "$kind" "$(measure "$row" "$file" "$window")" >>"$results"
        done
    done
    echo "round $round of $rounds done" >&2
done

# Medians per row and kind; then the ratios the player is judged by.
awk -F'\t' -v rounds="$rounds" -v wav_s="$wav_s" -v midi_s="$midi_s" '
function median(list,   n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
{
    split($3, v, " ")
    if (!($1 in seen)) { seen[$1] = 1; order[++count] = $1 }
    key = $1 SUBSEP $2
    if (v[1] == "-") missing[key] = 1
    else {
        own[key] = own[key] " " v[1]; x[key] = x[key] " " v[2]; both[key] = both[key] " " (v[1] + v[2])
        peak[key] = peak[key] " " v[3] / 1024; steady[key] = steady[key] " " v[4] / 1024
    }
}
function cell(key, list, format) { return (key in missing) || list == "" ? "-" : sprintf(format ? format : "%.3f", median(list)) }
END {
    printf "CPU seconds per 10 s of playback, medians of %d rounds, each program on its own Xvfb\n", rounds
    printf "(%d s WAV, 44.1 kHz stereo; %d s MIDI)\n", wav_s, midi_s
    printf "%-28s %9s %9s %9s   %9s %9s %9s\n", "", "WAV own", "WAV X", "WAV both", "MIDI own", "MIDI X", "MIDI both"
    for (i = 1; i <= count; i++) {
        r = order[i]; w = r SUBSEP "wav"; m = r SUBSEP "mid"
        printf "%-28s %9s %9s %9s   %9s %9s %9s\n", r, cell(w, own[w]), cell(w, x[w]), cell(w, both[w]), cell(m, own[m]), cell(m, x[m]), cell(m, both[m])
        total[w] = cell(w, both[w]); total[m] = cell(m, both[m])
    }
    printf "\nratios of own + X CPU (\"tunovar, shown\" to each)\n"
    split("X floor: playbin + Xlib|qmmp, skinned|audacious, skinned Qt|audacious, GTK|base, shown", peers, "|")
    for (p = 1; p <= 5; p++) for (k = 1; k <= 2; k++) {
        kind = k == 1 ? "wav" : "mid"
        t = total["tunovar, shown" SUBSEP kind]; r = total[peers[p] SUBSEP kind]
        if (r == "") continue
        printf "  %-4s vs %-26s %s\n", toupper(kind), peers[p], (t == "-" || r == "-" || r + 0 == 0) ? "-" : sprintf("%.2f", t / r)
    }
    printf "\nresident MB in the same runs: peak from the start (VmHWM), median of the readings while measured\n"
    printf "%-28s %9s %9s   %9s %9s\n", "", "WAV peak", "WAV steady", "MIDI peak", "MIDI steady"
    for (i = 1; i <= count; i++) {
        r = order[i]; w = r SUBSEP "wav"; m = r SUBSEP "mid"
        printf "%-28s %9s %9s   %9s %9s\n", r, cell(w, peak[w], "%.1f"), cell(w, steady[w], "%.1f"), cell(m, peak[m], "%.1f"), cell(m, steady[m], "%.1f")
    }
}' "$results"

echo
QT_QPA_PLATFORM=offscreen "$build/bench/bench_playback_gap" "$entries"
