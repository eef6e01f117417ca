#!/usr/bin/env bash
# Shows that check-includes.sh holds the line: on FIXTURES/good (every folder of the layering, src/form and
# src/search among them, including what it may) it passes; on FIXTURES/bad it fails and reports exactly what
# FIXTURES/bad.expected lists.
#
#   check-includes-test.sh FIXTURES RULE...
set -euo pipefail
here=$(dirname "$0")
fixtures=$1
shift

"$here/check-includes.sh" "$fixtures/good" "$@"
if report=$("$here/check-includes.sh" "$fixtures/bad" "$@"); then
  echo "check-includes.sh passed a tree that includes against the layering"
  exit 1
fi
diff -u "$fixtures/bad.expected" <(printf '%s\n' "$report")
