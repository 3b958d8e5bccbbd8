# Sourced by the benchmark scripts (from the repository root): a work folder that is removed on
# exit, after the simulator whose process id is in $sim has been stopped, and the median of the
# numbers on standard input.
# Usage: . bench/lib.sh NAME
work=$(mktemp -d "/tmp/korvane-$1-bench-XXXXXX")
sim=""
stop_sim() {
  if [ -n "$sim" ]; then kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; fi
  sim=""
}
trap 'stop_sim; rm -rf "$work"' EXIT
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# Waits (up to 30 s) for the simulator's "ready" line in $work/sim.out; exits with its output when none came.
wait_sim() {
  for _ in $(seq 1 600); do grep -q '^ready' "$work/sim.out" 2>/dev/null && return; sleep 0.05; done
  echo "simulator did not start" >&2; cat "$work/sim.out" "$work/sim.log" >&2 2>/dev/null; exit 1
}
