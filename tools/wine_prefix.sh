#!/bin/bash
# wine_prefix.sh PREFIX [TEMPLATE]
# Makes the wine prefix PREFIX unless it is there. Every Windows test has a prefix of its own, and a
# prefix is some 700 MB of programs and libraries that wine copies into it; so the prefixes are
# made from one template prefix (TEMPLATE, default QV_WINE_TEMPLATE, else "wine-template" beside
# PREFIX), which wineboot makes once, under a lock, and which no program ever runs in. Wine's
# programs, libraries and tables are linked from the template (wine only ever reads them); the
# registry, the ini files and everything else a program may write in place are copied.
set -euo pipefail
prefix=$1
template=${2:-${QV_WINE_TEMPLATE:-$(dirname "$prefix")/wine-template}}
[ -f "$prefix/system.reg" ] && exit 0

mkdir -p "$(dirname "$template")"
exec 9>"$template.lock"
flock 9
if [ ! -f "$template/.complete" ]; then
  rm -rf "$template"
  mkdir -p "$template"
  WINEPREFIX=$template WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init >/dev/null 2>&1
  WINEPREFIX=$template wineserver -w
  [ -f "$template/system.reg" ] || { echo "wine_prefix: wineboot made no prefix in $template" >&2; exit 1; }
  : >"$template/.complete"
fi
flock -u 9

# Made beside its place and moved there, so that a prefix is never seen half made.
partial="$prefix.partial-$$"
rm -rf "$partial"
mkdir -p "$(dirname "$prefix")"
cp -al "$template" "$partial"
rm -f "$partial/.complete"
find "$partial" -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.nls' -o -iname '*.sys' \
  -o -iname '*.drv' -o -iname '*.ocx' -o -iname '*.cpl' -o -iname '*.acm' -o -iname '*.tlb' -o -iname '*.ax' \
  -o -iname '*.com' -o -iname '*.ds' -o -iname '*.msstyles' -o -iname '*.icm' \) -print0 |
  while IFS= read -r -d '' file; do
    cp -p "$file" "$file.copy" && mv -f "$file.copy" "$file"
  done
if ! mv -T "$partial" "$prefix" 2>/dev/null; then
  # Another run made it meanwhile.
  rm -rf "$partial"
  [ -f "$prefix/system.reg" ]
fi
