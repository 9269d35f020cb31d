#!/usr/bin/env bash
# The whole program for Windows, a stage of the test command: cross-built against the Qt toolkit
# from the archive (never built from source here: that takes an hour), then the installer used
# under Wine (run-installer.sh). Needs the Linux build's tovik-display (build/). Exits non-zero
# when anything fails; a build that fails is one counted check.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
export TOVIK_JOBS=${TOVIK_JOBS:-2}

if ! TOVIK_QT_SOURCE=no bash "$root/packaging/windows/build.sh"; then
  echo "The Windows cross-build failed; without ../shared/windows-qt/qt6-mingw-6.4.2.tar.xz beside"
  echo "the work tree, run packaging/windows/get-qt.sh --source once (about an hour on two cores)."
  echo "installer check cross-build: FAILED"
  exit 1
fi
echo "installer check cross-build: passed"
bash "$here/run-installer.sh"
