#!/usr/bin/env bash
# CPU and memory while playing, the player against the players Linux users
# already run, each playing the same WAV and MIDI file with its window shown
# under a private Xvfb and its own output set to a null sink, interleaved:
#   bench/playing.sh [SECONDS] [ROUNDS] [BUILD...]
# Each BUILD's player is measured (tunovar, tunovar2, ...): an older build
# beside the newer one shows a change in the same run.
# From the third second to one second before the end: the CPU time of the
# player and of the X server per 10 s of playing, and the player's own from
# its start (loading included) per 10 s; the resident memory at its peak so
# far (VmHWM) and the median of the readings taken every half second. The
# median of ROUNDS rounds. The audacious peers play MIDI with the soundfont the
# player finds.
set -euo pipefail
seconds=${1:-12}
rounds=${2:-5}
builds=("${@:3}")
[ ${#builds[@]} -gt 0 ] || builds=("$(cd "$(dirname "$0")/.." && pwd)/build")
build=${builds[0]}
work=$(mktemp -d)
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display") QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
"$build/bench/bench_media_cpu" write "$work" "$seconds" 2>/dev/null
font=$(readlink -f /usr/share/sounds/sf2/default-GM.sf2 2>/dev/null || true)
tick=$(getconf CLK_TCK)
window=$((seconds - 3))

# Private homes for the peers: audacious with SDL's dummy output (it has no
# null output of its own) and the soundfont, GTK or skinned Qt interface;
# qmmp with its null output and skinned interface.
audacious_home() { # HOME INTERFACE
  mkdir -p "$1/.config/audacious"
  HOME=$1 SDL_AUDIODRIVER=dummy timeout 20 audacious -H -q "$work/bench.wav" >/dev/null 2>&1 || true
  awk -v ui="$2" '
    /^(output|iface) / { kind = $1; path = $2 }
    /^enabled / { if (kind == "output") $0 = "enabled " (path ~ /sdlout/);
                  if (kind == "iface") $0 = "enabled " (path ~ "/" ui "\\.so$") }
    { print }' "$1/.config/audacious/plugin-registry" >"$1/registry" &&
    mv "$1/registry" "$1/.config/audacious/plugin-registry"
  printf '[amidiplug]\nfsyn_soundfont_file=%s\n' "$font" >"$1/.config/audacious/config"
}
audacious_home "$work/gtk" gtkui
audacious_home "$work/qt" skins-qt
mkdir -p "$work/qmmp/.qmmp"
printf '[Output]\ncurrent_plugin=null\n[Ui]\ncurrent_plugin=skinned\n' >"$work/qmmp/.qmmp/qmmprc"

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
kib() { awk -v k="$2" '$1 == k ":" { print $2 }' "/proc/$1/status"; }

# One round of one player: "own-ms X-ms whole-ms peak-KiB steady-KiB".
measure() {
  setsid "$@" >/dev/null 2>&1 &
  local pid=$! own x readings=()
  sleep 2
  own=$(ticks $pid) x=$(ticks $xvfb)
  for _ in $(seq $((window * 2))); do
    sleep 0.5
    readings+=("$(kib $pid VmRSS)")
  done
  local last=$(ticks $pid)
  echo "$(( (last - own) * 10000 / tick / window )) $(( ($(ticks $xvfb) - x) * 10000 / tick / window ))" \
    "$(( last * 10000 / tick / (window + 2) ))" "$(kib $pid VmHWM)" "$(printf '%s\n' "${readings[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')"
  kill -- -$pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
}

players=(tunovar)
for n in $(seq 2 ${#builds[@]}); do players+=("tunovar$n"); done
players+=(gst-play audacious-gtk audacious-qt qmmp)
run() { # PLAYER FILE
  case $1 in
  tunovar*) local n=${1#tunovar}; measure "${builds[${n:-1} - 1]}/bench/bench_playing" "$2" ;;
  gst-play) measure gst-play-1.0 -q --no-interactive --audiosink="fakesink sync=true" "$2" ;;
  audacious-gtk) measure env HOME="$work/gtk" SDL_AUDIODRIVER=dummy audacious -G "$2" ;;
  audacious-qt) measure env HOME="$work/qt" SDL_AUDIODRIVER=dummy audacious -Q "$2" ;;
  qmmp) measure env HOME="$work/qmmp" qmmp "$2" ;;
  esac
}

for file in bench.wav bench.mid; do
  for round in $(seq "$rounds"); do
    for player in "${players[@]}"; do
      [ "$file" = bench.mid ] && [ "$player" = qmmp ] && continue
      echo "$player $(run "$player" "$work/$file")" >>"$work/$file.results"
    done
  done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "$seconds s files, medians of $rounds rounds: CPU ms per 10 s of playing, resident MB"
for n in $(seq ${#builds[@]}); do echo "tunovar$([ "$n" = 1 ] || echo "$n"): ${builds[n - 1]}"; done
printf '%-6s %-14s %8s %8s %12s %9s %9s\n' file player own "X server" "own w/ load" "peak MB" "steady MB"
for file in bench.wav bench.mid; do
  for player in "${players[@]}"; do
    grep -q "^$player " "$work/$file.results" || continue
    col() { awk -v p="$player" -v c="$1" '$1 == p { print $c }' "$work/$file.results" | median; }
    printf '%-6s %-14s %8s %8s %12s %9.1f %9.1f\n' "${file#bench.}" "$player" "$(col 2)" "$(col 3)" \
      "$(col 4)" "$(col 5 | awk '{ print $1 / 1024 }')" "$(col 6 | awk '{ print $1 / 1024 }')"
  done
done
