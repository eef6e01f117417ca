#!/usr/bin/env bash
# Builds the two programs as packagers do, with warnings as errors: each CMake build type (Release, RelWithDebInfo,
# Debug and None) with GCC and with clang, and build type None with Debian's flags (dpkg-buildflags: hardening,
# -Werror=format-security). Any warning fails the build; the first failing build's log is shown.
# Usage: check-build-types.sh SOURCE_DIR [JOBS]
set -euo pipefail
source_dir=$1
jobs=${2:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build() {
  local name=$1
  shift
  echo "== $name"
  if ! cmake -S "$source_dir" -B "$work/$name" -G Ninja -DBUILD_TESTING=OFF -DKORNIX_WERROR=ON "$@" \
      >"$work/$name.log" 2>&1 ||
    ! cmake --build "$work/$name" -j "$jobs" >>"$work/$name.log" 2>&1; then
    cat "$work/$name.log"
    echo "FAILED: $name"
    exit 1
  fi
  rm -rf "${work:?}/$name"
}

for compiler in g++ clang++; do
  for type in Release RelWithDebInfo Debug None; do
    build "$compiler-$type" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE="$type"
  done
done
if command -v dpkg-buildflags >/dev/null; then
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  for compiler in g++ clang++; do
    build "$compiler-debian" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=None \
      -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
      -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
  done
fi
echo "every build type built without a warning"
