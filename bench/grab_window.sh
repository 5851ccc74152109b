#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What two builds show of the main window, pixel for pixel, under Xvfb:
#   bench/grab_window.sh BUILD_A BUILD_B
# Prints, for each settled state grab_window makes, how many pixels differ.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
grab() {
    local build=$1 out=$2
    mkdir -p "$out"
    Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp 9>"$out.display" >/dev/null 2>&1 &
    local xvfb=$!
    for _ in $(seq 100); do [[ -s $out.display ]] && break; sleep 0.05; done
    DISPLAY=:$(cat "$out.display") XDG_RUNTIME_DIR=$work "$build/bench/grab_window" "$out"
    kill $xvfb
    wait $xvfb 2>/dev/null || true
}
grab "$1" "$work/a"
grab "$2" "$work/b"
for a in "$work"/a/*.png; do
    name=$(basename "$a")
    printf '%-18s %s pixels differ\n' "$name" \
        "$(compare -metric AE "$a" "$work/b/$name" null: 2>&1 || true)"
done
