#!/usr/bin/env bash
# Cross-builds Tovik for Windows against the toolkit that get-qt.sh provides and packs the
# installer and the zip: build-windows/tovik-<version>-win64.exe and .zip. Extra arguments go to
# the build (targets, e.g. the widget tests).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TOVIK_WINDOWS_BUILD:-$root/build-windows}
jobs=${TOVIK_JOBS:-$(nproc)}
qt=$(bash "$root/packaging/windows/get-qt.sh" | tail -1)

options=()
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
[ -z "${TOVIK_WERROR:-}" ] || options+=("-DTOVIK_WERROR=$TOVIK_WERROR")
# Qt's toolchain wrapper, chain-loading the project's own mingw toolchain (the toolkit's).
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DTOVIK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target tovik tovik-console tovik-display tovik-display-console "$@"
(cd "$build" && cpack -G NSIS && cpack -G ZIP) | grep 'package: '
