# Sourced by the build scripts: build_jobs prints how many compile jobs to run,
# one per core but no more than the free memory holds (the larger test files
# take about 1.5 GB each to compile). BUILD_JOBS overrides.
build_jobs() {
  local jobs avail_kb by_memory
  jobs=$(nproc)
  avail_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
  by_memory=$(( avail_kb / 1500000 ))
  [ "$by_memory" -lt 1 ] && by_memory=1
  [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
  echo "${BUILD_JOBS:-$jobs}"
}
