#!/usr/bin/env bash
# Builds the page, the program, the test host and the shipped database into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# One compile job per core, but no more than the free memory holds: the
# larger test files take about 1.5 GB each to compile. BUILD_JOBS overrides.
jobs=$(nproc)
avail_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
by_memory=$(( avail_kb / 1500000 ))
[ "$by_memory" -lt 1 ] && by_memory=1
[ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
jobs=${BUILD_JOBS:-$jobs}
if [ -f frontend/package.json ]; then
  (cd frontend && npm ci --no-audit --no-fund --loglevel=error && npm run build --silent)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
