#!/usr/bin/env bash
# Installs what is missing, builds the suite twice (plain into build/, with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer into
# build-asan/) and runs every test headless in both builds at once.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" "$here/build"
"$here/scripts/build.sh" "$here/build-asan" -DTUNOVAR_SANITIZE=ON
export QT_QPA_PLATFORM=offscreen

# Each run writes its own log, shown whole when both are done, so the two
# reports do not interleave.
status=0
pids=()
for build in build build-asan; do
  (cd "$here/$build" && ctest --output-on-failure -j "$(nproc)" >ctest.log 2>&1) &
  pids+=($!)
done
for i in 0 1; do
  wait "${pids[$i]}" || status=1
done
for build in build build-asan; do
  echo "== $build"
  cat "$here/$build/ctest.log"
done
exit $status
