#!/usr/bin/env bash
# Runs the soak tests of a build at their soak sizes: random use of KEYS keys at each level with the indexes on
# and off (six cases side by side, from a seed of the clock, printed), thirty kills at each level, and the long
# runs of 100,000 saves and of a scan of 1,000,000 entries, and the power cuts of 50 saves at each level at
# every call (every subset of up to 8 calls not synced, 8 random ones of more); then prints their figures. The catalogues lie in
# memory where the system has /dev/shm: the soak is about the program, not the disk, and more keys go through.
# Usage: tests/soak/soak.sh BUILD_DIRECTORY [KEYS_PER_CASE]
set -euo pipefail
build=$(realpath "${1:?usage: soak.sh BUILD_DIRECTORY [KEYS_PER_CASE]}")
keys=${2:-500000}
seed=$(date +%s)
log="$build/soak-tests.log"
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
echo "soak: random use of $keys keys a case from seed $seed, 30 kills a level, 100,000 saves, 1,000,000 entries"
status=0
KORNIX_RANDOM_USE_KEYS_PER_CASE=$keys KORNIX_RANDOM_USE_KEYS_PER_RUN=10000 KORNIX_RANDOM_USE_SEED=$seed \
KORNIX_CRASH_ROUNDS=30 KORNIX_CRASH_SEED=$seed KORNIX_LONG_RUN_SAVES=100000 KORNIX_LONG_RUN_SCAN=1000000 \
KORNIX_POWER_CUT_STRIDE=1 KORNIX_POWER_CUT_SUBSETS=8 KORNIX_POWER_CUT_ALL_SUBSETS=8 KORNIX_POWER_CUT_SEED=$seed KORNIX_POWER_CUT_IMPORT_ROWS=30000 \
  ctest --test-dir "$build" -L 'soak|durability' -j 6 --timeout 7200 -V --output-log "$log" >/dev/null || status=1
grep -E ' keys in [0-9]+ runs| kills, |: peak resident memory | power-cut states checked' "$log" |
  sed -E 's/^[0-9]+: /  /' || true
[ $status -eq 0 ] && echo "soak tests: passed" || echo "soak tests: FAILED (see $log)"
exit $status
