#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and running need, builds the player alone (no tests
# or benchmarks), and starts it in samples/, so the first Open already lists
# something to play.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" debian-packages.txt
"$here/scripts/build.sh" "$here/build" -DBUILD_TESTING=OFF
cd "$here/samples"
exec "$here/build/tunovar"
