#!/usr/bin/env bash
# The first commands a user types: plain `make` builds the two programs (it is `make build`), and
# install-deps.sh finds the tools by themselves, on a system without dpkg or apt-get, and names what is missing.
# Usage: check-first-commands.sh SOURCE_DIR (on a machine that has every tool of `install-deps.sh full`)
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
fail() {
  echo "FAILED: $*"
  status=1
}

# A PATH with every command of this system but the Debian package tools, and `$@` left out as well.
pathWithout() {
  local bin="$work/bin-$#"
  mkdir -p "$bin"
  local dir file name
  for dir in /usr/local/sbin /usr/local/bin /usr/sbin /usr/bin /sbin /bin; do
    for file in "$dir"/*; do
      name=${file##*/}
      case "$name" in dpkg* | apt*) continue ;; esac
      [[ " $* " == *" $name "* ]] && continue
      [ -x "$file" ] && [ ! -e "$bin/$name" ] && ln -s "$file" "$bin/$name"
    done
  done
  echo "$bin"
}

make -C "$source_dir" -n >"$work/make.out" 2>&1 || fail "make -n exits $?: $(cat "$work/make.out")"
grep -q -- "--target kornix kornix-utility" "$work/make.out" || fail "plain make does not build the programs: $(cat "$work/make.out")"

everything=$(pathWithout)
PATH=$everything "$source_dir/scripts/install-deps.sh" lean >"$work/deps.out" 2>&1 ||
  fail "install-deps.sh lean without dpkg exits $?: $(cat "$work/deps.out")"
# The full set builds the Debian package too, whose tools are dpkg's own: they alone are missing.
PATH=$everything "$source_dir/scripts/install-deps.sh" full >"$work/deps.out" 2>&1 &&
  fail "install-deps.sh full without dpkg finds the Debian package tools"
grep -q "Missing (by their Debian package names): dpkg-dev$" "$work/deps.out" ||
  fail "install-deps.sh full without dpkg names more than dpkg-dev: $(cat "$work/deps.out")"

noCmake=$(pathWithout cmake)
if PATH=$noCmake "$source_dir/scripts/install-deps.sh" lean >"$work/deps.out" 2>&1; then
  fail "install-deps.sh lean without cmake and apt-get succeeds"
fi
grep -q "Missing (by their Debian package names): cmake$" "$work/deps.out" ||
  fail "install-deps.sh does not name cmake as missing: $(cat "$work/deps.out")"
exit $status
