#!/usr/bin/env bash
# Installs the Debian packages a build needs, when any is missing.
#   install-deps.sh lean   what the two programs need to build and run: a C++ compiler, CMake, Ninja, ncursesw
#   install-deps.sh deb    besides, the Debian tools that build and check the package (make deb)
#   install-deps.sh full   besides, what the tests, the sanitizer and fuzz builds and the benchmarks need
# A package counts as there when what it brings is (its command, or a header and library that compile and
# link), however it came, so any system with the tools goes on. As root it installs what is missing with
# apt-get; otherwise, or without apt-get, it names what is missing and fails.
set -euo pipefail
lean=(cmake ninja-build g++ libncurses-dev)
deb=("${lean[@]}" debhelper dpkg-dev lintian fakeroot git)
full=("${deb[@]}" clang libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev tmux libdbd-xbase-perl coreutils
      locales man-db groff-base binutils sqlite3 python3 chromium)
case "${1:-}" in
  lean) packages=("${lean[@]}") ;;
  deb) packages=("${deb[@]}") ;;
  full) packages=("${full[@]}") ;;
  *)
    echo "usage: $0 lean|deb|full" >&2
    exit 2
    ;;
esac

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

have() { command -v "$1" >/dev/null 2>&1; }

# links SOURCE COMPILER [FLAGS...]: the C++ source compiles and links with the compiler and flags.
links() {
  local source=$1 compiler=$2
  shift 2
  have "$compiler" && printf '%b\n' "$source" |
    "$compiler" -x c++ -std=c++20 - -o "$scratch/probe" "$@" >/dev/null 2>&1
}

compiler=${CXX:-c++}
have "$compiler" || compiler=g++

# What package `$1` brings is there.
present() {
  case "$1" in
    cmake) have cmake ;;
    ninja-build) have ninja ;;
    g++) have g++ || have "${CXX:-c++}" ;;
    libncurses-dev) links '#include <curses.h>\nint main() { return initscr() == nullptr; }' "$compiler" -lncursesw ;;
    clang) have clang++ ;;
    libclang-rt-dev)
      links 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' clang++ \
        -fsanitize=fuzzer,address,undefined ;;
    libgtest-dev) links '#include <gtest/gtest.h>\nTEST(A, B) {}' "$compiler" -lgtest_main -lgtest -pthread ;;
    libgmock-dev) links '#include <gmock/gmock.h>\nint main() {}' "$compiler" -lgmock -lgtest -pthread ;;
    libbenchmark-dev) links '#include <benchmark/benchmark.h>\nBENCHMARK_MAIN();' "$compiler" -lbenchmark -pthread ;;
    tmux) have tmux ;;
    libdbd-xbase-perl) perl -MXBase::Index -e 1 >/dev/null 2>&1 ;;
    coreutils) have timeout ;;
    locales) have localedef ;;
    man-db) have man ;;
    groff-base) have groff ;;
    binutils) have readelf ;;
    sqlite3) have sqlite3 ;;
    debhelper) have dh ;;
    dpkg-dev) have dpkg-buildpackage ;;
    lintian) have lintian ;;
    fakeroot) have fakeroot ;;
    git) have git ;;
    python3) have python3 ;;
    chromium) have chromium ;;
    *) return 1 ;;
  esac
}

missing=()
for p in "${packages[@]}"; do
  present "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if ! have apt-get; then
  echo "Missing (by their Debian package names): ${missing[*]}" >&2
  echo "Install them with the system's package manager." >&2
  exit 1
fi
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install ${missing[*]}"
  exit 1
fi
