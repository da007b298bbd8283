#!/usr/bin/env bash
# Checks every translation unit of the fuzz preset's build (the libraries and
# the fuzz targets that scripts/fuzz.sh compiles with clang) with clang, without
# making code: what clang alone refuses fails here, in the time parsing takes,
# so the test command need not build everything twice. Exits non-zero when a
# unit fails, naming it.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake --preset fuzz >/dev/null
build=$PWD/build/fuzz
work=$build/clang-check
mkdir -p "$work"

# The build's own compile commands, as ninja runs them in the build folder,
# each made a check.
ninja -C "$build" -t commands fuzz_all | grep -e ' -c ' |
  sed -E 's#^[^ ]*ccache ##; s# -MD -MT [^ ]+ -MF [^ ]+##; s# -o [^ ]+ -c # -fsyntax-only #' >"$work/commands"

# The standard headers the sources use most, parsed once for each kind of
# unit: they cost a unit more than its own text. A precompiled header needs
# the flags of the unit that uses it, all but its macros and folders. Only
# headers whose names no unit could meet by argument-dependent lookup
# unawares: <filesystem> and the streams bring std::quoted, for one.
printf '#include <%s>\n' vector memory algorithm cstdint string cmath optional charconv functional utility array \
  cstring map mutex string_view unordered_map span atomic chrono deque set >"$work/std.hpp"
awk '{
  kind = ""
  for (i = 2; i < NF; ++i) {
    if ($i == "-isystem") { ++i; continue }
    if ($i !~ /^-[DI]/ && $i != "-fsyntax-only") kind = kind " " $i
  }
  if (!(kind in number)) number[kind] = ++kinds
  print number[kind] "\t" $0
}' "$work/commands" >"$work/kinds"
for kind in $(cut -f1 "$work/kinds" | sort -u); do
  first=$(awk -F'\t' -v kind="$kind" '$1 == kind { print $2; exit }' "$work/kinds")
  (cd "$build" && eval "${first% -fsyntax-only *} -x c++-header $work/std.hpp -o $work/std-$kind.pch")
done
awk -F'\t' -v work="$work" '{
  sub(/ -fsyntax-only /, " -include-pch " work "/std-" $1 ".pch -fsyntax-only ", $2)
  print $2
}' "$work/kinds" >"$work/commands"

# Sources the build makes itself (the text tables) do not exist yet.
(cd "$build" && xargs -d '\n' -P "$jobs" -n 1 sh -c '
  [ -e "${1##* }" ] || exit 0
  eval "$1" || { echo "clang refused: ${1##* }" >&2; exit 1; }' sh <"$work/commands")
