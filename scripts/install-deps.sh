#!/usr/bin/env bash
# Installs the Debian packages a build needs, when any is missing.
#   install-deps.sh lean   what the two programs need to build and run: a C++ compiler, CMake, Ninja, ncursesw
#   install-deps.sh full   besides, what the tests, the sanitizer and fuzz builds and the benchmarks need
# As root it installs them; otherwise it prints the command to run and fails.
set -euo pipefail
lean=(cmake ninja-build g++ libncurses-dev)
full=("${lean[@]}" clang libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev tmux libdbd-xbase-perl coreutils
      locales man-db groff-base binutils sqlite3 python3 chromium)
case "${1:-}" in
  lean) packages=("${lean[@]}") ;;
  full) packages=("${full[@]}") ;;
  *)
    echo "usage: $0 lean|full" >&2
    exit 2
    ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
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
