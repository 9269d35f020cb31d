#!/usr/bin/env bash
# Installs what is missing (Debian packages), builds, then starts the program ("run") or runs
# the whole test suite ("test"); or cross-builds the Windows installer and zip ("windows").
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}
case "$mode" in run | test | windows) ;; *)
  echo "usage: $0 run|test|windows" >&2
  exit 2
  ;;
esac

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
  googletest libbenchmark-dev
  fonts-liberation2
  librsvg2-bin
  dpkg-dev # making the package (cpack: dpkg-shlibdeps)
)
# The Windows build: mingw-w64, the installer maker, the icon's converter.
windows_packages=(g++-mingw-w64-x86-64-posix nsis imagemagick xz-utils)
if [ "$mode" = windows ]; then
  packages=(cmake ninja-build qt6-base-dev qt6-base-dev-tools librsvg2-bin "${windows_packages[@]}")
fi
if [ "$mode" = test ]; then
  packages+=("${windows_packages[@]}" xdotool xclip x11-utils)
  packages+=(socat xxd xvfb xauth clang libclang-rt-14-dev clang-format git)
  packages+=(lintian desktop-file-utils appstream file binutils)
  packages+=(wine wine64)
  # The test machine: QEMU and a static busybox for its initramfs (tests/machine).
  packages+=(qemu-system-x86 busybox-static)
fi

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The test machine's kernel, unpacked into a cache folder, never installed; without it the
# stage skips and says why.
if [ "$mode" = test ]; then
  bash tests/machine/get-kernel.sh >/dev/null || echo "the test machine's kernel is not at hand"
fi

jobs=$(nproc)
if [ "$mode" = windows ]; then
  exec bash packaging/windows/build.sh
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ "$mode" = run ]; then
  cmake --build build -j "$jobs" --target tovik tovik-display
else
  cmake --build build -j "$jobs"
fi

# The virtual display on a line of its own, then Tovik opened on that line, so that "Wyslij"
# lights 1234 at once; the display is ended when Tovik is closed or fails to start, and waited
# for, so that its name is free for the next run. Its process and file are kept in globals: the
# EXIT trap also runs after the function has returned.
display_pid=""
display_printed=""
stop_display() {
  if [ -n "${display_pid:-}" ]; then
    kill "$display_pid" 2>/dev/null || true
    wait "$display_pid" 2>/dev/null || true
  fi
  display_pid=""
  [ -z "${display_printed:-}" ] || rm -f "$display_printed"
  display_printed=""
}
run_with_display() {
  local link="" status=0
  trap stop_display EXIT
  display_printed=$(mktemp)
  build/display/tovik-display --print >"$display_printed" &
  display_pid=$!
  for _ in $(seq 100); do
    link=$(sed -n 's/^line=//p' "$display_printed")
    [ -n "$link" ] || ! kill -0 "$display_pid" 2>/dev/null && break
    sleep 0.1
  done
  if [ -z "$link" ]; then
    echo "The virtual display did not start (see above)." >&2
    stop_display
    return 1
  fi
  build/composer/tovik --port "$link" || status=$?
  stop_display
  return "$status"
}

if [ "$mode" = run ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: starting the programs under a virtual X server (xvfb-run)."
    command -v xvfb-run >/dev/null || { $sudo apt-get install -y -qq xvfb xauth; }
    exec xvfb-run -a bash -c "set -euo pipefail; $(declare -f stop_display run_with_display)
      run_with_display"
  fi
  run_with_display
  exit
fi

# The whole suite: the plain build, then the extra runs (sanitizers, fuzzing, Windows under
# Wine) whose scripts sit in tests/. Everything is also written to a log, from which the closing
# line adds up what every runner counted.
export QT_QPA_PLATFORM=offscreen
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
ctest --test-dir build --output-on-failure -j "$jobs" 2>&1 | tee -a "$log" || status=1
for stage in tests/check-format.sh tests/run-sanitizers.sh tests/run-fuzz.sh tests/windows/run.sh \
  tests/windows/run-qt.sh packaging/check.sh; do
  echo "== $stage"
  bash "$stage" 2>&1 | tee -a "$log" || status=1
done
counts=$(awk '
  /tests passed, [0-9]+ tests? failed out of/ { f = $4; t = $NF; pass += t - f; fail += f }
  /^\[  PASSED  \] [0-9]+ tests?/ { pass += $4 }
  /^\[  FAILED  \] [0-9]+ tests?, listed below/ { fail += $4 }
  /^fuzz_[a-z0-9_]+: .*no crash$/ { pass += 1 }
  /^fuzz_[a-z0-9_]+: FAILED/ { fail += 1 }
  /^clang-format: [0-9]+ files, all formatted$/ { pass += 1 }
  /^clang-format: FAILED/ { fail += 1 }
  /^package check [a-z0-9-]+: passed$/ { pass += 1 }
  /^package check [a-z0-9-]+: FAILED/ { fail += 1 }
  /^installer check .*: passed$/ { pass += 1 }
  /^installer check .*: FAILED$/ { fail += 1 }
  /^wine test [a-z0-9_]+: passed$/ { pass += 1 }
  /^wine test [a-z0-9_]+: FAILED/ { fail += 1 }
  END { printf "%d %d", pass, fail }' "$log")
read -r passed failed <<<"$counts"
[ "$failed" -eq 0 ] || status=1
echo "tovik: $passed passed, $failed failed"
exit $status
