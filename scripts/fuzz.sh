#!/usr/bin/env bash
# Runs the fuzz targets (the bridge and the workbook reader) with libFuzzer
# under the address and undefined-behaviour sanitizers, each for a fixed time,
# in a clang build folder of its own (build-fuzz/), keeping each target's
# corpus there. A crash, a hang (-timeout) or a blow-up (-rss_limit_mb) is a
# finding: its input is left in build-fuzz/findings/TARGET/, and belongs in
# tests/fuzz/regressions/TARGET/ once fixed. Then the load test runs once
# under ThreadSanitizer (build-tsan/).
#   scripts/fuzz.sh [SECONDS]   seconds per target, 300 by default
#   scripts/fuzz.sh --smoke     the seeds and saved inputs, then a few seconds
#                               each, no ThreadSanitizer run
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=300
smoke=0
if [ "${1:-}" = "--smoke" ]; then
  smoke=1
  seconds=5
elif [ -n "${1:-}" ]; then
  seconds=$1
fi
source "$root/scripts/jobs.sh"
jobs=$(build_jobs)
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-} CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-}

fuzzdir=$root/build-fuzz
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link -fno-omit-frame-pointer"
# -O1 and line tables only: the usual fuzzing build, and quick to compile.
cmake -S "$root" -B "$fuzzdir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCORVEX_FUZZ=ON \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$fuzzdir" -j"$jobs" --target fuzz_bridge fuzz_xlsx make_xlsx_seeds shipped_db

# Seeds: the reader tests' workbooks and a few of the writer's own; the
# bridge's saved route texts. The dictionary is made from the sources.
seeds=$fuzzdir/seeds
rm -rf "$seeds"
mkdir -p "$seeds/xlsx"
/usr/bin/python3 "$root/tests/fixtures/xlsx/make_fixtures.py" "$seeds/xlsx" >/dev/null
"$fuzzdir/make_xlsx_seeds" "$seeds/xlsx"
/usr/bin/python3 "$root/tests/fuzz/make_bridge_dict.py" "$fuzzdir/bridge.dict"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export TZ=Asia/Shanghai
status=0
for target in bridge xlsx; do
  corpus=$fuzzdir/corpus/$target
  findings=$fuzzdir/findings/$target
  mkdir -p "$corpus" "$findings"
  dirs=("$corpus" "$root/tests/fuzz/regressions/$target" "$root/tests/fuzz/seeds/$target")
  [ -d "$seeds/$target" ] && dirs+=("$seeds/$target")
  dict=()
  [ "$target" = bridge ] && dict=(-dict="$fuzzdir/bridge.dict")
  log=$fuzzdir/fuzz-$target.log
  if "$fuzzdir/fuzz_$target" "${dict[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" "${dirs[@]}" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    took=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz $target: ${seconds} s, $runs executions ($took per second), no finding"
  else
    status=1
    echo "fuzz $target: a finding, see $log and $findings/"
    tail -40 "$log"
  fi
done
[ $smoke = 1 ] && exit $status

tsandir=$root/build-tsan
tsan="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S "$root" -B "$tsandir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$tsan" -DCMAKE_CXX_FLAGS="$tsan" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$tsandir" -j"$jobs" --target corvex_load_test shipped_db
if TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/load/tsan.supp} \
    "$tsandir/corvex_load_test" \
    >"$tsandir/load-tsan.log" 2>&1; then
  grep '^load:' "$tsandir/load-tsan.log" | sed 's/^/ThreadSanitizer /'
else
  status=1
  echo "load test under ThreadSanitizer: a finding, see $tsandir/load-tsan.log"
  tail -60 "$tsandir/load-tsan.log"
fi
exit $status
