#!/usr/bin/env bash
# Builds the two programs as a packager would, with the tests switched off and the test libraries out of reach
# (build type Release, warnings as errors: GCC's optimiser warns there where the project's own builds do not),
# then installs them stripped under a temporary prefix and checks what landed there.
# Usage: check-lean-build.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {
  if ! "$@" >"$work/log" 2>&1; then
    cat "$work/log"
    echo "FAILED: $*"
    exit 1
  fi
}

run cmake -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DKORNIX_WERROR=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
run cmake --build "$work/build" -j 4
run cmake --install "$work/build" --prefix "$work/prefix" --strip

status=0
fail() {
  echo "FAILED: $*"
  status=1
}

extras=$(find "$work/build" -type f \( -name '*_tests' -o -name '*_bench' -o -name '*_fuzzer' \) -printf '%f\n')
[ -z "$extras" ] || fail "built besides the programs: $extras"
for program in kornix kornix-utility; do
  file="$work/prefix/bin/$program"
  if [ ! -x "$file" ]; then
    fail "$file is not installed"
    continue
  fi
  readelf -S "$file" | grep -q '\.symtab' && fail "$file is not stripped"
  "$file" --version >/dev/null || fail "$file --version exits $?"
done
for page in kornix.1 kornix-utility.1; do
  [ -s "$work/prefix/share/man/man1/$page" ] || fail "share/man/man1/$page is not installed"
done
exit $status
