#!/usr/bin/env bash
# Runs every benchmark program of the build and prints its figures.
set -euo pipefail
build=${1:-build}
shopt -s nullglob
ran=0
for program in "$build"/bench/*_bench; do
  echo "== $(basename "$program")"
  "$program"
  ran=1
done
[ "$ran" -eq 1 ] || echo "no benchmarks built"
