#!/usr/bin/env bash
# Installs what is missing, builds, and starts the player in samples/, so the
# first Open already lists something to play.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
cd "$here/samples"
exec "$here/build/tunovar"
