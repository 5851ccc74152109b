#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source and binary packages from a copy of the tree in
# build/package/ (or the folder given as $1), and runs lintian on them. In
# the tree itself, dpkg-buildpackage would pack the build folders and write
# its results beside the tree. The copy is of the files git knows or does not
# ignore, as they stand, so uncommitted changes are packaged too.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/build/package}
# The package's version is the project's; the changelog must follow CMake.
version=$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)
project=$(sed -n 's/^project(tunovar VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
if [ "$version" != "$project" ]; then
  echo "debian/changelog is at $version, CMakeLists.txt at $project" >&2
  exit 1
fi
rm -rf "$out"
mkdir -p "$out/tunovar-$version"
git -C "$here" ls-files -z --cached --others --exclude-standard |
  tar -C "$here" --null -T - --ignore-failed-read -cf - | tar -C "$out/tunovar-$version" -xf -
# The build's whole log is long; it is kept, and its end shown if it fails.
if ! (cd "$out/tunovar-$version" && dpkg-buildpackage -us -uc) >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log"
  exit 1
fi
ls "$out"/*.deb
# Informational tags fail it too (an extra licence file is one); pedantic ones
# are only shown.
lintian --fail-on error,warning,info --display-info --pedantic "$out/tunovar_${version}_amd64.changes"
