#!/usr/bin/env bash
# Lets each fuzz target of a build fuzz for a bounded time, one after another, from its seed corpus and from
# what earlier soaks found (kept in the build directory, never in the repository), and prints libFuzzer's
# last figures for each: executions, coverage (cov: edges, ft: features), corpus, executions per second.
# Usage: fuzz/soak.sh BUILD_DIRECTORY [SECONDS_EACH]
set -euo pipefail
build=$(realpath "${1:?usage: soak.sh BUILD_DIRECTORY [SECONDS_EACH]}")
seconds=${2:-60}
seeds=$(cd "$(dirname "$0")" && pwd)/corpus
failed=0
for fuzzer in "$build"/fuzz/*_fuzzer; do
  name=$(basename "$fuzzer" _fuzzer)
  work="$build/soak/$name"
  mkdir -p "$work/corpus" "$work/crashes"
  status=ok
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/crashes/" \
    "$work/corpus" "$seeds/$name" >"$work/log" 2>&1 || { status="FAILED (see $work/log)"; failed=1; }
  figures=$(grep -E '^#[0-9]+' "$work/log" | tail -1 | sed -E 's/^#([0-9]+)[[:space:]]+[A-Z]+[[:space:]]+/\1 runs  /')
  echo "$name: $status  $figures"
done
exit $failed
