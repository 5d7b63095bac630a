#!/usr/bin/env bash
# First paint of the window: how long the program takes from its start to its
# drawn login box, against a bare GTK + WebKitGTK window showing a static page
# of the same layout (bench/first_paint/bare_window.c), both on a private Xvfb.
# Five runs each, alternating, after one untimed run of each; prints both
# medians and their ratio, and the proportional set size (the process and its
# WebKit processes) of both at the login box and of the program with the user
# list open. The bare window keeps WebKit's defaults; it runs once more drawing
# on the CPU, as the program does, for a second ratio. A benchmark, not a
# test: run it on a quiet machine.
#   bash scripts/bench-first-paint.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
runs=${1:-5}
for f in corvexarc corvexarc.db initial-admin-password.txt first_paint_bare first_paint_probe; do
  if [ ! -e "$build/$f" ]; then
    echo "build/$f is missing: run scripts/build.sh (or scripts/run.sh) first" >&2
    exit 1
  fi
done

# Below build/, so that the program's copy can be a hard link.
work=$(mktemp -d "$build/bench-first-paint.XXXXXX")
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb writes its display number once it takes connections.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
display=":$(head -n1 "$work/display")"
[ "$display" != ":" ] || { echo "Xvfb did not start" >&2; exit 1; }

# The program on a fresh copy of the shipped database, from a folder of its own.
program() {
  rm -rf "$work/app"
  mkdir "$work/app"
  ln "$build/corvexarc" "$work/app/corvexarc"
  cp "$build/corvexarc.db" "$work/app/"
  "$build/first_paint_probe" --display "$display" --password-file "$build/initial-admin-password.txt" "$work/app/corvexarc"
}
bare() {
  "$build/first_paint_probe" --display "$display" "$build/first_paint_bare" "$@"
}
field() { sed -n "s/.*\b$1=\([0-9]*\).*/\1/p"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
program >/dev/null
bare >/dev/null
: > "$work/program.txt"
: > "$work/bare.txt"
: > "$work/bare-cpu.txt"
for i in $(seq "$runs"); do
  # Alternating which goes first, so a drift of the machine's load falls on all.
  if [ $((i % 2)) -eq 1 ]; then
    program | tee -a "$work/program.txt" | sed "s/^/run $i program:    /"
    bare | tee -a "$work/bare.txt" | sed "s/^/run $i bare:       /"
    bare --cpu | tee -a "$work/bare-cpu.txt" | sed "s/^/run $i bare, cpu: /"
  else
    bare --cpu | tee -a "$work/bare-cpu.txt" | sed "s/^/run $i bare, cpu: /"
    bare | tee -a "$work/bare.txt" | sed "s/^/run $i bare:       /"
    program | tee -a "$work/program.txt" | sed "s/^/run $i program:    /"
  fi
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

p=$(field paint_ms < "$work/program.txt" | median)
b=$(field paint_ms < "$work/bare.txt" | median)
bcpu=$(field paint_ms < "$work/bare-cpu.txt" | median)
pp=$(field pss_login_kb < "$work/program.txt" | median)
bp=$(field pss_login_kb < "$work/bare.txt" | median)
bcpu_pss=$(field pss_login_kb < "$work/bare-cpu.txt" | median)
up=$(field pss_userlist_kb < "$work/program.txt" | median)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.0f MB", k / 1024 }'; }
echo "start to drawn login box, median of $runs: program $p ms, bare window $b ms, ratio $(ratio "$p" "$b")"
echo "  bare window drawing on the CPU: $bcpu ms, ratio $(ratio "$p" "$bcpu")"
echo "PSS at the login box, median: program $(mb "$pp"), bare window $(mb "$bp") (on the CPU $(mb "$bcpu_pss")); program with the user list open $(mb "$up")"
