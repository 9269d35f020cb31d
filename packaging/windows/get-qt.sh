#!/usr/bin/env bash
# Gets Qt 6.4.2 for Windows (x86_64 mingw-w64, POSIX threads, DLLs) into a cache folder outside
# the work tree and prints that folder on its last line.
#
#   get-qt.sh [ARCHIVE]   unpack qt6-mingw-6.4.2.tar.xz (by default ../shared/windows-qt/ beside
#                         the work tree, when it is there), checked against the SHA-256 below
#   get-qt.sh --source    build qtbase from Debian's source package instead: about an hour on
#                         two cores (adds a deb-src entry to apt's sources when there is none)
#
# Env: TOVIK_QT_PREFIX (default ${XDG_CACHE_HOME:-~/.cache}/tovik/qt6-mingw-6.4.2),
#      TOVIK_JOBS (default: all processors), TOVIK_QT_SOURCE=no (fail rather than build from
#      source when there is no archive: the test command's time allows no hour-long build).
#      A finished folder is kept and reused.
set -euo pipefail

qt_version=6.4.2
archive_sha256=665e058388ebe385b5b3422db6dc03b501685413bdf60320cda6768b6a23a4da
debian_version=6.4.2+dfsg-10

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
prefix=${TOVIK_QT_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tovik/qt6-mingw-$qt_version}
jobs=${TOVIK_JOBS:-$(nproc)}
triple=x86_64-w64-mingw32
stamp=$prefix/.tovik-ready

log() { echo "get-qt: $*" >&2; }

if [ -e "$stamp" ]; then
  log "already there"
  echo "$prefix"
  exit 0
fi

from_archive() {
  local archive=$1 sum unpack
  sum=$(sha256sum "$archive" | cut -d' ' -f1)
  if [ "$sum" != "$archive_sha256" ]; then
    log "$archive: SHA-256 $sum, expected $archive_sha256"
    exit 1
  fi
  log "unpacking $archive"
  rm -rf "$prefix" "$prefix.unpack"
  mkdir -p "$prefix.unpack"
  tar -xJf "$archive" -C "$prefix.unpack"
  mv "$prefix.unpack/qt6-mingw" "$prefix"
  rmdir "$prefix.unpack"
  echo "archive $archive_sha256" >"$stamp"
}

from_source() {
  local work=$prefix.work
  local src=$work/qtbase-everywhere-src-$qt_version build=$work/build
  local tarball=$work/qt6-base_$qt_version+dfsg.orig.tar.xz
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  log "building qtbase $qt_version from Debian's source: about an hour on two cores"
  mkdir -p "$work"
  if [ ! -e "$tarball" ]; then
    if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
      log "adding a deb-src entry to apt's sources"
      printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
        $sudo tee /etc/apt/sources.list.d/tovik-deb-src.sources >/dev/null
      $sudo apt-get update -qq
    fi
    (cd "$work" && apt-get source --download-only "qt6-base=$debian_version")
  fi
  if [ ! -d "$src" ]; then
    nice -n 19 tar -xJf "$tarball" -C "$work"
  fi
  # Qt 6.4.2 does not link qwindows.dll with Direct2D off: the plugin tests another condition
  # for the DirectWrite font database than QtGui, which compiles it only with Direct2D.
  sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
    "$src/src/plugins/platforms/windows/qwindowsintegration.cpp"
  if [ ! -e "$build/build.ninja" ]; then
    # Core, Gui, Widgets, Test and the plugins; raster only, Qt's bundled third-party code (no
    # extra DLLs); tablet events off, since the +dfsg tarball lacks the wintab headers.
    nice -n 19 cmake -S "$src" -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
      -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
      -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF \
      -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF \
      -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
      -DFEATURE_tabletevent=OFF -DFEATURE_freetype=OFF -DFEATURE_direct2d=OFF \
      -DFEATURE_jpeg=OFF -DFEATURE_pkg_config=OFF \
      -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
      -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
      -DFEATURE_system_freetype=OFF -DFEATURE_system_doubleconversion=OFF
  fi
  nice -n 19 ninja -C "$build" -j"$jobs"
  nice -n 19 cmake --install "$build" --strip
  echo "source qt6-base $debian_version" >"$stamp"
  log "built; $work may be removed"
}

case "${1:-}" in
--source) from_source ;;
"")
  # Beside the work tree, or beside the main one when this is a git worktree.
  archive=$root/../shared/windows-qt/qt6-mingw-$qt_version.tar.xz
  common=$(git -C "$root" rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)
  [ -e "$archive" ] || [ -z "$common" ] ||
    archive=$(dirname "$common")/../shared/windows-qt/qt6-mingw-$qt_version.tar.xz
  if [ -e "$archive" ]; then
    from_archive "$archive"
  else
    log "no archive at $archive"
    if [ "${TOVIK_QT_SOURCE:-yes}" = no ]; then
      log "run $0 --source once (about an hour on two cores), or give the archive's path"
      exit 1
    fi
    from_source
  fi
  ;;
-*)
  echo "usage: $0 [ARCHIVE | --source]" >&2
  exit 2
  ;;
*) from_archive "$1" ;;
esac
# The host tools (moc, uic, rcc) are Debian's, of the same version; the runtime DLLs the toolkit
# links come from Debian's mingw-w64, wherever its compiler keeps them.
runtime=$("$triple-g++-posix" -print-file-name=libstdc++-6.dll 2>/dev/null || true)
[ -e "$runtime" ] || log "missing g++-mingw-w64-x86-64-posix"
echo "$prefix"
