#!/usr/bin/env bash
# Checks the layering of the source: every file in ROOT/src/FOLDER and ROOT/utility may include the headers of
# its own folder and of the folders its rule allows, and no others.
#
#   check-includes.sh ROOT RULE...
#
# A RULE is FOLDER:ALLOWED,ALLOWED,... ("*" allows every folder; nothing after the colon allows none). An
# include names a folder when its path begins with the name of a folder that has a rule ("catalog/level.h");
# other includes (system headers, generated headers) are not looked at. A folder without a rule is an error, so
# a new folder gets its place in the layering when it is made. Prints each include against the layering and
# fails when there is one.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 ROOT RULE..." >&2
  exit 2
fi
root=$1
shift

declare -A allowed
for rule in "$@"; do
  allowed[${rule%%:*}]=",${rule#*:},"
done

problems=0
report() {
  echo "$1"
  problems=$((problems + 1))
}

for dir in "$root"/src/* "$root"/utility; do
  [ -d "$dir" ] || continue
  folder=$(basename "$dir")
  if [ -z "${allowed[$folder]+set}" ]; then
    report "${dir#"$root"/}: a folder without a rule in the layering"
    continue
  fi
  rule=${allowed[$folder]}
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    path=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]*)[">].*/\1/' <<<"${rest#*:}")
    included=${path%%/*}
    [ -n "${allowed[$included]+set}" ] || continue  # not a folder of the source
    [ "$included" = "$folder" ] && continue
    [ "$rule" = ",*," ] && continue
    [[ $rule == *",$included,"* ]] && continue
    report "${file#"$root"/}:$line: includes $path, but $folder may not use $included"
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]+/' "$dir" | sort -t: -k1,1 -k2,2n || true)
done

if [ "$problems" -gt 0 ]; then
  echo "$problems breaks of the layering"
  exit 1
fi
