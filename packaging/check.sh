#!/usr/bin/env bash
# Makes the Debian package in a built folder and checks what it ships: one line per check,
# "package check NAME: passed" or "package check NAME: FAILED ...". Exits non-zero on any failure.
# Usage: packaging/check.sh [build folder, by default build]
# No pipefail: a "grep -q" that stops reading early must not fail the command feeding it.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)

failures=0
pass() { echo "package check $1: passed"; }
fail() {
  echo "package check $1: FAILED ($2)"
  failures=$((failures + 1))
}

# The one version number, as the build was configured with it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb="$build/tovik_${version}_${arch}.deb"

rm -f "$deb"
if (cd "$build" && cpack -G DEB) >"$build/cpack.log" 2>&1 && [ -f "$deb" ]; then
  pass deb
else
  fail deb "cpack -G DEB made no $(basename "$deb"); see $build/cpack.log"
  echo "tovik packaging: $failures checks failed"
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch"

# Everything the package promises, where the desktop and the man command look for it.
missing=()
for f in usr/bin/tovik usr/bin/tovik-display \
  usr/share/applications/tovik.desktop usr/share/applications/tovik-display.desktop \
  usr/share/man/man1/tovik.1.gz usr/share/man/man1/tovik-display.1.gz \
  usr/share/icons/hicolor/scalable/apps/tovik.svg \
  usr/share/icons/hicolor/scalable/apps/tovik-display.svg \
  usr/share/doc/tovik/copyright usr/share/doc/tovik/changelog.gz \
  usr/share/doc/tovik/examples/70-tovik-serial.rules; do
  [ -f "$scratch/$f" ] || missing+=("$f")
done
metainfo=("$scratch"/usr/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || missing+=(usr/share/metainfo/*.metainfo.xml)
if [ ${#missing[@]} -eq 0 ]; then pass contents; else fail contents "missing: ${missing[*]}"; fi

# The udev rule is an example: nothing may land where udev reads rules.
active=$(find "$scratch" -path '*/udev/rules.d/*' -print)
if [ -z "$active" ]; then pass udev-example-inactive; else fail udev-example-inactive "$active"; fi

# Each PNG is the size its folder names.
bad_icons=()
for png in "$scratch"/usr/share/icons/hicolor/*x*/apps/*.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  file -b "$png" | grep -q "PNG image data, ${size%x*} x ${size#*x}," || bad_icons+=("$png")
done
if [ ${#bad_icons[@]} -eq 0 ]; then pass icon-sizes; else fail icon-sizes "${bad_icons[*]}"; fi

if out=$(desktop-file-validate "$scratch"/usr/share/applications/*.desktop 2>&1) && [ -z "$out" ]; then
  pass desktop-entries
else
  fail desktop-entries "$out"
fi

if out=$(appstreamcli validate --no-net "${metainfo[@]}" 2>&1); then
  pass appstream
else
  fail appstream "$out"
fi

# The licence as the project states it (LICENSE): in the machine-readable copyright file and in
# the metadata.
copyright="$scratch/usr/share/doc/tovik/copyright"
if grep -qxE 'Copyright: [0-9]{4}(-[0-9]{4})? the Tovik authors' "$copyright" && grep -qx 'License: Expat' "$copyright" &&
  grep -qF "$(sed -n 's/^Permission is hereby/Permission is hereby/p' "$here/../LICENSE")" "$copyright" &&
  grep -q '<project_license>MIT</project_license>' "${metainfo[@]}"; then
  pass licence
else
  fail licence "no MIT licence of the Tovik authors in usr/share/doc/tovik/copyright or the metadata"
fi

# Each shipped text that names a version names this one.
stale=()
grep -q "<release version=\"$version\"" "${metainfo[@]}" || stale+=(metainfo)
for page in tovik tovik-display; do
  zcat "$scratch/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH .*\"Tovik $version\"" || stale+=($page.1)
done
zcat "$scratch/usr/share/doc/tovik/changelog.gz" | head -1 | grep -qF "tovik ($version)" || stale+=(changelog)
if [ ${#stale[@]} -eq 0 ]; then pass version-texts; else fail version-texts "${stale[*]}"; fi

depends=$(dpkg-deb -f "$deb" Depends)
if grep -q 'fonts-liberation2' <<<"$depends" && grep -q 'libqt6widgets6' <<<"$depends"; then
  pass depends
else
  fail depends "Depends: $depends"
fi

# The stripped programs find all their libraries; Tovik keeps its version block.
unresolved=$(ldd "$scratch/usr/bin/tovik" "$scratch/usr/bin/tovik-display" | grep 'not found')
if readelf -S "$scratch/usr/bin/tovik" | grep -q '\.tovik_version' && [ -z "$unresolved" ]; then
  pass binaries
else
  fail binaries "no version block in usr/bin/tovik, or unresolved libraries: $unresolved"
fi

# The unpacked programs run: Tovik names its version, and each manual page documents every
# option that the program's own --help lists.
bin="$scratch/usr/bin"
if out=$(timeout 20 "$bin/tovik" --version 2>&1 </dev/null) && [ "$out" = "Tovik $version" ]; then
  pass version
else
  fail version "usr/bin/tovik --version said: $out"
fi
undocumented=()
for program in tovik tovik-display; do
  if ! help=$(QT_QPA_PLATFORM=offscreen timeout 20 "$bin/$program" --help 2>&1 </dev/null); then
    undocumented+=("$program --help failed")
    continue
  fi
  page=$(zcat "$scratch/usr/share/man/man1/$program.1.gz" | sed 's/\\-/-/g')
  for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    grep -qE -- "^\.B[IR]* $option( |$)" <<<"$page" || undocumented+=("$program $option")
  done
done
if [ ${#undocumented[@]} -eq 0 ]; then pass man-options; else fail man-options "${undocumented[*]}"; fi

# Lintian: any error or warning fails, except those that wait for the project's owner
# (lintian-owner-tags; the README's packaging notes list them).
allowed=$(grep -v '^#' "$here/lintian-owner-tags" | awk 'NF { print $1 }')
lintian_all=$(lintian "$deb" 2>&1)
lintian_status=$?
lintian_out=$(grep -E '^[EWI]: ' <<<"$lintian_all")
echo "lintian: $(grep -c '^E: ' <<<"$lintian_out") errors, $(grep -c '^W: ' <<<"$lintian_out") warnings, $(grep -c '^I: ' <<<"$lintian_out") info"
[ -n "$lintian_out" ] && sed 's/^/  /' <<<"$lintian_out"
unexpected=$(grep -E '^[EW]: ' <<<"$lintian_out" | awk '{ print $3 }' | grep -vxF -f <(echo "$allowed") || true)
if [ "$lintian_status" -gt 1 ]; then
  fail lintian "lintian did not run: $lintian_all"
elif [ -z "$unexpected" ]; then
  pass lintian
else
  fail lintian "$(echo $unexpected)"
fi

if [ "$failures" -eq 0 ]; then
  echo "tovik packaging: all checks passed ($(basename "$deb"))"
else
  echo "tovik packaging: $failures checks failed"
fi
[ "$failures" -eq 0 ]
