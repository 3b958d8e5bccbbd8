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
