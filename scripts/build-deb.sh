#!/usr/bin/env bash
# Builds the Debian package out of the source tree: the tree's files (in a git checkout those git knows of, edits
# included; build trees and ignored files left out) are copied into OUT/kornix-VERSION, dpkg-buildpackage builds
# the binary package there, and the .deb, .buildinfo and .changes end up in OUT. The source tree stays untouched.
# Usage: build-deb.sh SOURCE_DIR OUT_DIR [JOBS]
set -euo pipefail
source_dir=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
jobs=${3:-$(nproc)}
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
tree="$out/kornix-$version"
rm -rf "$tree"
mkdir -p "$tree"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    tar -C "$source_dir" --null --no-recursion --ignore-failed-read -T - -cf - 2>/dev/null | tar -xf - -C "$tree"
else
  tar -C "$source_dir" --exclude='./build' --exclude='./build-*' --exclude='./obj-*' --exclude='./catalog' -cf - . |
    tar -xf - -C "$tree"
fi
rm -f "$out"/kornix_"$version"_*.deb "$out"/kornix-dbgsym_"$version"_*.*deb "$out"/kornix_"$version"_*.changes \
  "$out"/kornix_"$version"_*.buildinfo
(cd "$tree" && dpkg-buildpackage -us -uc -b -j"$jobs")
rm -rf "$tree"
ls "$out"/kornix_"$version"_*.deb "$out"/kornix_"$version"_*.changes
