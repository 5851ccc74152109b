#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Open Files window on huge folders, in a folder of its own that is
# removed afterwards:  bench/open_files.sh [RUNS] [BUILD]
#  - 100,000 matching files: the file list's reading and Add All against
#    `ls -f | sort -f` on the same folder;
#  - 100,000 files and 1,000 sub-folders: the longest stall of the window
#    while the tree opens the folder.
set -euo pipefail
runs=${1:-7}
build=${2:-$(cd "$(dirname "$0")/.." && pwd)/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} LC_ALL=C.UTF-8

mkdir "$work/songs"
(cd "$work/songs" && seq -f 'track%06g.mid' 0 2 99998 | xargs touch &&
  seq -f 'Track%06g.MID' 1 2 99999 | xargs touch)
"$build/bench/bench_open_files_list" "$work/songs" "$runs"

mkdir "$work/big"
(cd "$work/big" && seq -f 'file%06g.dat' 0 99999 | xargs touch &&
  seq -f 'folder%04g' 0 999 | xargs mkdir)
"$build/bench/bench_open_files_tree" "$work" big
