#!/usr/bin/env bash
# Installs what is missing of both package lists, builds the suite twice
# (plain into build/, with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer into build-asan/), then runs at once: every test
# headless in both builds, a short soak of the whole program, a short run of
# each fuzz target, and the Debian package's build with lintian's check of it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" debian-packages.txt debian-packages-test.txt
# Told each time: the run command builds the player alone into build/ too.
"$here/scripts/build.sh" "$here/build" -DBUILD_TESTING=ON
"$here/scripts/build.sh" "$here/build-asan" -DTUNOVAR_SANITIZE=ON -DBUILD_TESTING=ON
export QT_QPA_PLATFORM=offscreen

# Each job writes its own log, shown whole when all are done, so that their
# reports do not interleave.
logs=$here/build/test-logs
mkdir -p "$logs"
pids=()
ctest --test-dir "$here/build" --output-on-failure -j "$(nproc)" >"$logs/tests.log" 2>&1 &
pids+=($!)
ctest --test-dir "$here/build-asan" --output-on-failure -j "$(nproc)" >"$logs/tests-asan.log" 2>&1 &
pids+=($!)
"$here/build/bench/bench_soak" 200 >"$logs/soak.log" 2>&1 &
pids+=($!)
"$here/fuzz/run.sh" 15 >"$logs/fuzz.log" 2>&1 &
pids+=($!)
"$here/scripts/package.sh" "$here/build/package" >"$logs/package.log" 2>&1 &
pids+=($!)
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
for name in tests tests-asan soak fuzz package; do
  echo "== $name"
  grep -v 'This plugin does not support' "$logs/$name.log" || true
done
exit $status
