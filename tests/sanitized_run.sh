#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test of the sanitized build, and runs it again, up to twice, only
# when it failed for LeakSanitizer's own tracer alone: the tracer that stops
# every thread for the leak check at exit dies now and then as a thread ends
# (google/sanitizers#1353), before it has looked for any leak, after every
# test function passed. On a loaded machine it died in 1 of 6 runs of the
# bad-media test, and twice in a row in a fresh-clone run. Any finding,
# failure or third crash stands.
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for attempt in 1 2 3; do
  "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  if ((status == 0)); then
    exit 0
  fi
  if ((attempt < 3)) \
    && grep -q '^Tracer caught signal' "$log" \
    && grep -q 'LeakSanitizer has encountered a fatal error' "$log" \
    && grep -qE '^Totals: [0-9]+ passed, 0 failed' "$log" \
    && ! grep -qE 'ERROR: [A-Za-z]+Sanitizer|runtime error:|^FAIL!' "$log"; then
    echo "== LeakSanitizer's tracer crashed at exit, every test passed: once more"
    continue
  fi
  exit "$status"
done
