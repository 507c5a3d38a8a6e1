# Shared by the set-up and run scripts: runs a step with its output kept in a log, printing one
# line for the step and the whole log only when the step fails.
# Usage: run_step "building…" command args...
run_step() {
  local message=$1
  shift
  local log
  log=$(mktemp)
  echo "$message"
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "failed: $message" >&2
    return 1
  fi
  rm -f "$log"
}

# Like run_step, but prints the step's line only once its output shows real work (a line that
# matches the pattern), so that a step with nothing to do stays silent.
# Usage: run_step_if_busy "building…" 'Building|Linking' command args...
run_step_if_busy() {
  local message=$1 pattern=$2
  shift 2
  local log announced=0 status=0
  log=$(mktemp)
  "$@" >"$log" 2>&1 &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    if ((!announced)) && grep -qE "$pattern" "$log"; then
      echo "$message"
      announced=1
    fi
    sleep 0.2
  done
  wait "$pid" || status=$?
  if ((status != 0)); then
    cat "$log" >&2
    echo "failed: $message" >&2
  fi
  rm -f "$log"
  return "$status"
}
