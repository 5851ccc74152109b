#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up time (spawn to first window mapped) and idle memory of the player
# against the floor and the players Linux users run, alternated, under a
# private Xvfb:  bench/peers/startup.sh [RUNS] [BUILD] [BASE_BUILD]
# BASE_BUILD, when given, adds the player of another build. A player that is
# not installed shows "-".
set -euo pipefail
runs=${1:-15}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${2:-$here/../../build}" && pwd)
base=${3:+$(cd "$3" && pwd)}
work=$(mktemp -d)
Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp 9>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb; rm -rf "$work"' EXIT
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
. "$here/peers.sh"
PeersSetUp "$work"
PeerHome "$work/home"
PeerExport "$work/home"
export DISPLAY=:$(cat "$work/display")
cd "$work/home"

commands=("$build/tunovar" "$build/bench/floor_window")
[[ -n $base ]] && commands+=("$base/tunovar")
missing=()
if PeerInstalled audacious; then commands+=("audacious -Q" "audacious -G"); else missing+=(audacious); fi
if PeerInstalled qmmp; then commands+=(qmmp); else missing+=(qmmp); fi
"$build/bench/bench_startup" "$runs" "${commands[@]}" | tee "$work/table"
for program in "${missing[@]}"; do printf '%-40s %14s %14s\n' "$program" - -; done
# The player against the fastest peer (rows not named by a path); the start
# time is the column after the 40 characters of the command.
awk -v player="$build/tunovar" '
    NR == 1 { next }
    { ms = substr($0, 42, 14) }
    ms ~ /-/ { next }
    $1 == player { ours = ms + 0 }
    $1 !~ /^\// && (fastest == "" || ms + 0 < fastest) { fastest = ms + 0 }
    END { if (ours != "" && fastest != "") printf "\nstart-up, player vs fastest peer: %.2f\n", ours / fastest }' "$work/table"
