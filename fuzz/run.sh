#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for SECONDS
# (default 60), its corpus seeded from the bad-media corpus. A finding stops
# the run with the crashing input in build-fuzz/findings/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
work=$here/build-fuzz

# The seeds come from the test fixtures' corpus writer, in the plain build.
# (The run command may have configured it without the tests.)
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$here/build" --target write_bad_media -j "$(nproc)" >/dev/null
rm -rf "$work/seeds"
mkdir -p "$work/seeds" "$work/findings"
"$here/build/tests/write_bad_media" "$work/seeds"

cmake -S "$here/fuzz" -B "$work" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$work" -j "$(nproc)" >/dev/null

for target in "$work"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  log=$work/$name.log
  mkdir -p "$work/corpus/$name"
  echo "== $name for ${seconds}s"
  # New inputs go to the first folder; the seeds are only read.
  # Headers live in the first bytes: longer inputs only slow the search.
  if ! "$target" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
      -artifact_prefix="$work/findings/$name-" "$work/corpus/$name" "$work/seeds" >"$log" 2>&1; then
    cat "$log"
    echo "$name found a fault; the input is in $work/findings/"
    exit 1
  fi
  grep -E 'INFO: seed corpus|stat::number_of_executed_units|stat::new_units_added' "$log"
done
