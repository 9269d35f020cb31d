#!/usr/bin/env bash
# Fetches the kernel package that linux-image-amd64 depends on and unpacks it into a cache
# folder, never into /boot: the test machine needs only vmlinuz and the modules. Prints the
# unpacked folder; exits 77 with the reason on standard error when the kernel cannot be had.
# Usage: get-kernel.sh [CACHE]  (default ${XDG_CACHE_HOME:-~/.cache}/tovik/kernel)
set -euo pipefail

cache=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/tovik/kernel}
skip() {
  echo "kernel: $*" >&2
  exit 77
}

command -v apt-cache >/dev/null || skip "no apt-cache (not a Debian system)"
package=$(apt-cache depends linux-image-amd64 2>/dev/null |
  sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*-amd64\)$/\1/p' | head -n 1)
[[ -n $package ]] || skip "apt knows no linux-image-amd64 (apt-get update?)"
version=${package#linux-image-}
dest=$cache/$version
if [[ ! -f $dest/done ]]; then
  command -v dpkg-deb >/dev/null || skip "no dpkg-deb"
  command -v busybox >/dev/null || skip "no busybox (busybox-static) for depmod"
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  # apt's sandbox user must be able to write where the package lands.
  chmod 755 "$scratch"
  (cd "$scratch" && apt-get download "$package" >/dev/null 2>"$scratch/apt.log") ||
    skip "apt-get download $package failed: $(tail -n 1 "$scratch/apt.log")"
  rm -rf "$dest"
  mkdir -p "$dest"
  dpkg-deb -x "$scratch"/"$package"_*.deb "$dest"
  [[ -f $dest/boot/vmlinuz-$version ]] || skip "$package holds no vmlinuz-$version"
  # The package leaves modules.dep to the installing system's depmod.
  busybox depmod -b "$dest" "$version"
  touch "$dest/done"
fi
echo "$dest"
