#!/usr/bin/env bash
# Builds the Debian package as `make deb` does, without a compiler warning, has lintian check the .deb and the
# .changes (no error, no warning), and runs both programs from the unpacked package: their versions against
# debian/changelog, a start to each menu and back on scripted keys, then the sample catalogue set up as the
# README's first steps do it (level PROFESSIONAL, import, reindex, index on, check) and exported back to the very
# bytes it came from.
# Usage: check-debian-package.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
fail() {
  echo "FAILED: $*"
  status=1
}
run() {
  if ! "$@" >"$work/log" 2>&1; then
    cat "$work/log"
    echo "FAILED: $*"
    exit 1
  fi
}

for tool in dpkg-buildpackage dh lintian dpkg-deb dpkg-parsechangelog; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (scripts/install-deps.sh full installs it)"; exit 1; }
done

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
run "$source_dir/scripts/build-deb.sh" "$source_dir" "$work/out" 4
# The package builds with Debian's flags (build type None, -O2, hardening): the compiler has nothing to say.
compiler_warnings=$(grep -E ': warning: ' "$work/log" || true)
[ -z "$compiler_warnings" ] || fail "the package's build warns: $compiler_warnings"
deb=$(echo "$work/out"/kornix_"$version"_*.deb)
changes=$(echo "$work/out"/kornix_"$version"_*.changes)

# lintian's own notes (such as the one about running as root) go to standard error; its findings to standard output.
lintian_status=0
lintian --fail-on error,warning "$changes" >"$work/lintian" 2>/dev/null || lintian_status=$?
[ "$lintian_status" -eq 0 ] && ! grep -q '^[EW]: ' "$work/lintian" ||
  fail "lintian exits $lintian_status on the package: $(cat "$work/lintian")"
grep -q "kornix_${version}_.*\.deb" "$changes" || fail "the .changes does not list the .deb"

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's,^\./,/,' >"$work/contents"
for file in /usr/bin/kornix /usr/bin/kornix-utility /usr/share/man/man1/kornix.1.gz \
  /usr/share/man/man1/kornix-utility.1.gz /usr/share/doc/kornix/README.md.gz /usr/share/doc/kornix/CHANGELOG.md.gz \
  /usr/share/doc/kornix/copyright /usr/share/doc/kornix/changelog.gz /usr/share/doc/kornix/examples/films.csv; do
  grep -qx "$file" "$work/contents" || fail "the package holds no $file"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
bin="$root/usr/bin"
for program in kornix kornix-utility; do
  first_line=$("$bin/$program" --version | head -n 1)
  [ "$first_line" = "$program $version" ] || fail "$program --version says '$first_line', debian/changelog $version"
done

catalogue="$work/catalogue"
mkdir "$catalogue"
cd "$catalogue"
# kornix: the main menu, item 6 and F5 for level PROFESSIONAL, the menu again, Esc.
printf '6{F5}{dump}{Esc}' >keys
"$bin/kornix" --keys keys --screen screen || fail "kornix on scripted keys exits $?"
grep -q 'Select a function:' screen && grep -q 'Level \[ PROFESSIONAL \]' screen ||
  fail "kornix did not come back to its menu at level PROFESSIONAL: $(cat screen)"
printf '{dump}{Esc}' >keys
"$bin/kornix-utility" --keys keys --screen screen || fail "kornix-utility on scripted keys exits $?"
grep -q 'L I B R A R Y   U T I L I T I E S' screen && grep -q 'Catalog: VIDEOS.DAT' screen ||
  fail "kornix-utility did not show its menu: $(cat screen)"

sample="$root/usr/share/doc/kornix/examples/films.csv"
rows=$(($(wc -l <"$sample") - 1))
imported=$("$bin/kornix-utility" import "$sample") || fail "import of the sample exits $?"
case $imported in
  "$rows entries imported from $sample, numbered 1 to $rows.") ;;
  *) fail "import of the sample's $rows rows says: $imported" ;;
esac
"$bin/kornix-utility" reindex >/dev/null || fail "reindex exits $?"
"$bin/kornix-utility" index on >/dev/null || fail "index on exits $?"
checked=$("$bin/kornix-utility" check) || fail "check exits $?: $checked"
[ "$checked" = "$rows records and 3 index files checked: no problems found." ] || fail "check says: $checked"
"$bin/kornix-utility" export exported.csv >/dev/null || fail "export exits $?"
cmp -s exported.csv "$sample" || fail "the sample exported again differs from the sample: $(diff exported.csv "$sample")"
exit $status
