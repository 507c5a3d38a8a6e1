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
