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
  # fonts-wine: without its fonts Qt under Wine draws no text in input fields.
  packages+=(wine wine64 fonts-wine)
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
if [ "$mode" = run ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$jobs" --target tovik tovik-display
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

# The whole suite, CTest's: every test of the plain build and the stages that build trees of
# their own (sanitizers, fuzzing, Windows under Wine, the package), with warnings as errors. A
# build that fails still lets the rest run: its tests then count as failed. The closing line
# adds up the JUnit files of the run and of the stages' own runs.
export QT_QPA_PLATFORM=offscreen
status=0
junit=$PWD/build/junit
built=1
if ! cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVIK_WERROR=ON >/dev/null ||
  ! cmake --build build -j "$jobs"; then
  echo "The build in build/ failed (see above)."
  built=0
  status=1
fi
rm -rf "$junit"
mkdir -p "$junit"
ctest --test-dir build --output-on-failure -j "$jobs" --output-junit "$junit/build.xml" || status=1

# A test counts as failed when it failed or could not run (its program missing, a fixture it
# needs failed); one skipped by its own choice (SKIP_RETURN_CODE) counts neither way.
count() {
  awk '
    /<testcase / {
      match($0, /status="[a-z]*"/)
      s = substr($0, RSTART + 8, RLENGTH - 9)
      if (s == "run") pass++
      else if (s == "fail") fail++
      else if (s == "notrun") notrun = 1
      next
    }
    notrun && /<skipped message="/ { if ($0 !~ /message="SKIP_/) fail++; notrun = 0 }
    END { printf "%d %d\n", pass, fail }' "$@"
}
passed=0
failed=$((1 - built))
for file in "$junit"/*.xml; do
  [ -e "$file" ] || continue
  read -r p f < <(count "$file")
  echo "ctest $(basename "$file" .xml): $p passed, $f failed"
  passed=$((passed + p))
  failed=$((failed + f))
done
[ "$failed" -eq 0 ] || status=1
echo "tovik: $passed passed, $failed failed"
exit $status
