#!/usr/bin/env bash
# Times README's test command from a cold start: a fresh clone of the
# checkout's HEAD (committed work only), no compiler cache, pinned to two
# cores. Prints the minutes of configuring and of the command itself (the
# build, the tests, the clang check beside them), wall and CPU (user +
# system), with the load average of the machine before and after, when the
# command's build, tests and check were done, then the targets whose
# compiling and linking cost the most CPU and the slowest tests. The clone
# and its build stay for a closer look.
#
#   bash scripts/ci-time.sh [folder]     (default: a new folder under /tmp)
#
# CI_TIME_CORES picks the cores (default 0,1), CI_TIME_REV the commit
# (default HEAD). CI_TIME_TARGETS, a list of build targets, builds only those
# and runs no test and no clang check: a library's cold cost before and after
# a change to how it compiles. On a machine that others load the wall minutes
# grow with the load; the CPU minutes much less.
set -uo pipefail
cd "$(dirname "$0")/.." || exit
cores=${CI_TIME_CORES:-0,1}
rev=$(git rev-parse "${CI_TIME_REV:-HEAD}")
work=$(realpath -m "${1:-$(mktemp -d /tmp/ci-time.XXXXXX)}")
mkdir -p "$work"
jobs=$(taskset -c "$cores" nproc)

git clone -q --no-checkout "$PWD" "$work/src"
git -C "$work/src" checkout -q "$rev"
cd "$work/src" || exit

# Every compile and link through a wrapper that notes its CPU time and its
# output (a bash built-in does the counting: nothing to install).
steps=$work/steps.txt
: >"$steps"
tick=$(getconf CLK_TCK)
cat >"$work/timed" <<EOF
#!/usr/bin/env bash
out=; previous=
for a in "\$@"; do [ "\$previous" = -o ] && out=\$a; previous=\$a; done
"\$@"
status=\$?
# The children's user and system time, in clock ticks, from this shell's own
# /proc entry (fields 16 and 17).
read -r -a stat </proc/\$\$/stat
echo "\$(( stat[15] )) \$(( stat[16] )) $tick \$out" >>'$steps'
exit \$status
EOF
chmod +x "$work/timed"

export CCACHE_DISABLE=1
load() { cut -d' ' -f1-3 /proc/loadavg; }
report=$work/report.txt
: >"$report"
status=0
# step <name> <command...>: runs it on the cores, its output in <name>.log.
step() {
  local name=$1 before start end rc cpu
  shift
  before=$(load)
  start=$(date +%s.%N)
  cpu=$( (taskset -c "$cores" "$@" >"$work/$name.log" 2>&1; echo "rc $?" >"$work/$name.rc"; times) |
    tail -n 1 | tr 'ms' '  ' | awk '{ print ($1 * 60 + $2 + $3 * 60 + $4) / 60 }')
  rc=$(cut -d' ' -f2 "$work/$name.rc")
  end=$(date +%s.%N)
  [ "$rc" = 0 ] || status=$rc
  printf '%-10s %6.1f min wall %6.1f min CPU  exit %-3s load %s -> %s\n' "$name" \
    "$(awk -v a="$start" -v b="$end" 'BEGIN { print (b - a) / 60 }')" "$cpu" "$rc" "$before" "$(load)" | tee -a "$report"
}

echo "commit $rev on cores $cores ($jobs jobs) of $(nproc --all), $(date -u '+%F %H:%M') UTC" | tee -a "$report"
step configure cmake --preset ci -DCMAKE_C_COMPILER_LAUNCHER="$work/timed" \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$work/timed" -DCMAKE_CXX_LINKER_LAUNCHER="$work/timed"
if [ -n "${CI_TIME_TARGETS:-}" ]; then
  # shellcheck disable=SC2086 # the list splits into targets
  step build cmake --build --preset ci -j "$jobs" --target $CI_TIME_TARGETS
else
  # README's command as it runs: the build, then the tests, the clang check
  # beside both; its marks say when each was done.
  step command bash scripts/test.sh
  sed -n 's/^test.sh: //p' "$work/command.log" | tee -a "$report"
fi
awk '/ min wall / { w += $2; c += $5 } END { printf "all        %6.1f min wall %6.1f min CPU\n", w, c }' "$report" | tee -a "$report"

# CPU seconds by target (its CMakeFiles folder, or the linked file).
echo "build steps: $(wc -l <"$steps"); the targets that cost most (CPU seconds: all, compiling, linking, units):" |
  tee -a "$report"
awk '{
  out = $4; t = ($1 + $2) / $3
  if (match(out, /CMakeFiles\/[^\/]+\.dir\//)) { name = substr(out, RSTART + 11, RLENGTH - 16); compile[name] += t; units[name]++ }
  else { n = split(out, p, "/"); name = p[n]; sub(/^lib/, "", name); sub(/\.so.*$/, "", name); sub(/\.a$/, "", name); link[name] += t }
  all[name] += t
} END { for (n in all) printf "%8.1f %8.1f %8.1f %4d  %s\n", all[n], compile[n], link[n], units[n], n }' "$steps" |
  sort -rn | head -30 | tee -a "$report"
[ -e "$work/command.log" ] && echo "slowest tests (seconds):" | tee -a "$report" &&
  sed -nE 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/p' "$work/command.log" | sort -rn | head -15 | tee -a "$report"
echo "report: $report; build: $work/src/build/ci"
exit "$status"
