#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing of both package lists, checks that every source is
# formatted as .clang-format says, builds the suite twice
# (plain into build/, with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer into build-asan/), then runs at once: every test
# headless in the plain build, a short soak of the whole program, a short run
# of each fuzz target, and the Debian package's build with lintian's check of
# it; and last every test in the sanitized build.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" debian-packages.txt debian-packages-test.txt
# Every source as .clang-format writes it; a difference fails at once.
git -C "$here" ls-files -z '*.cpp' '*.h' | (cd "$here" && xargs -0 clang-format --dry-run -Werror)
# Told each time: the run command builds the player alone into build/ too.
"$here/scripts/build.sh" "$here/build" -DBUILD_TESTING=ON
"$here/scripts/build.sh" "$here/build-asan" -DTUNOVAR_SANITIZE=ON -DBUILD_TESTING=ON
export QT_QPA_PLATFORM=offscreen

# Each job writes its own log, shown whole when all are done, so that their
# reports do not interleave. The sanitized tests run on their own after the
# rest: several of them wait on sound servers, compositors and preroll with
# bounds of seconds, which a machine also building the package and fuzzing
# can starve.
logs=$here/build/test-logs
mkdir -p "$logs"
status=0
run_together() {
  local pids=() job
  for job in "$@"; do
    case $job in
      tests) ctest --test-dir "$here/build" --output-on-failure -j "$(nproc)" ;;
      tests-asan) ctest --test-dir "$here/build-asan" --output-on-failure -j "$(nproc)" ;;
      soak) "$here/build/bench/bench_soak" 200 ;;
      fuzz) "$here/fuzz/run.sh" 15 ;;
      package) "$here/scripts/package.sh" "$here/build/package" ;;
    esac >"$logs/$job.log" 2>&1 &
    pids+=($!)
  done
  local pid
  for pid in "${pids[@]}"; do
    wait "$pid" || status=1
  done
}
run_together tests soak fuzz package
run_together tests-asan
for name in tests tests-asan soak fuzz package; do
  echo "== $name"
  grep -v 'This plugin does not support' "$logs/$name.log" || true
done
exit $status
