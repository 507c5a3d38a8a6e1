#!/usr/bin/env bash
# The build step of scripts/run: ninja's step counter shown as a percentage, on a console in place
# and otherwise a line every tenth; an up-to-date build shows nothing; a failed build shows its
# whole output.
set -euo pipefail
source "$(dirname "$0")/../../scripts/steps.sh"

source "$(dirname "$0")/script_checks.sh"

# A build of 40 steps with the lines ninja and the compiler print besides them.
busy_build() {
  echo "[0/2] Re-checking globbed directories..."
  for i in $(seq 1 39); do
    echo "[$i/40] Building CXX object src/CMakeFiles/part$i.cc.o"
    ((i != 17)) || echo "src/part17.cc:3:1: warning: unused variable"
  done
  echo "[40/40] Linking CXX executable src/tolvaran"
}
up_to_date_build() {
  echo "[0/2] Re-checking globbed directories..."
  echo "ninja: no work to do."
}

busy_build | show_build_progress "building…" lines "$work/lines.log" >"$work/lines.out"
check "a line every tenth" "$(printf 'building… %s%%\n' 2 10 20 30 40 50 60 70 80 90 100)" "$(cat "$work/lines.out")"
check "the whole output is kept" "$(busy_build)" "$(cat "$work/lines.log")"

busy_build | show_build_progress "building…" console "$work/console.log" >"$work/console.out"
expected=$(for i in $(seq 1 40); do printf '\rbuilding… %d%%' $((100 * i / 40)); done)
check "one line rewritten in place" "$expected"$'\nx' "$(cat "$work/console.out"; echo x)"

for mode in lines console; do
  up_to_date_build | show_build_progress "building…" "$mode" "$work/$mode-quiet.log" >"$work/$mode-quiet.out"
  check "an up-to-date build shows nothing ($mode)" "" "$(cat "$work/$mode-quiet.out")"
done

failing_build() { busy_build | head -3; echo "src/part5.cc:1:1: error: expected ';'"; return 2; }
status=0
run_build_step "building…" failing_build >"$work/failed.out" 2>"$work/failed.err" || status=$?
check "a failed build's status" 2 "$status"
check "a failed build's progress" "building… 2%" "$(cat "$work/failed.out")"
check "a failed build's output and line" "$(failing_build || true; echo "failed: building…")" "$(cat "$work/failed.err")"

status=0
run_build_step "building…" busy_build >"$work/passed.out" 2>"$work/passed.err" || status=$?
check "a build that passes" "0:" "$status:$(cat "$work/passed.err")"

finish_checks "build progress"
