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

# Reads a ninja build's output on standard input, keeps all of it in the file LOG and shows the
# step counter of its compile and link lines ("[n/m] Building …") as a percentage after MESSAGE:
# on a console one line rewritten in place, otherwise a new line at every tenth. An up-to-date
# build, which compiles and links nothing, shows nothing.
# Usage: build_output | show_build_progress "building…" console|lines LOG
show_build_progress() {
  local message=$1 mode=$2 log=$3
  local line percent shown=-1 step='^\[([0-9]+)/([0-9]+)\] (Building|Linking)'
  while IFS= read -r line || [ -n "$line" ]; do
    printf '%s\n' "$line" >&3
    [[ $line =~ $step ]] || continue
    ((BASH_REMATCH[2] > 0)) || continue
    percent=$((100 * BASH_REMATCH[1] / BASH_REMATCH[2]))
    if [ "$mode" = console ]; then
      ((percent == shown)) || printf '\r%s %d%%' "$message" "$percent"
      shown=$percent
    elif ((shown < 0 || percent / 10 > shown / 10)); then
      printf '%s %d%%\n' "$message" "$percent"
      shown=$percent
    fi
  done 3>>"$log"
  if [ "$mode" = console ] && ((shown >= 0)); then printf '\n'; fi
}

# Like run_step for a ninja build (through cmake --build): shows its progress with
# show_build_progress, so that an up-to-date tree builds silently.
# Usage: run_build_step "building…" command args...
run_build_step() {
  local message=$1
  shift
  local - log mode=lines status=0
  set -o pipefail
  [ -t 1 ] && mode=console
  log=$(mktemp)
  if ! "$@" 2>&1 | show_build_progress "$message" "$mode" "$log"; then
    status=${PIPESTATUS[0]}
    ((status != 0)) || status=1
    cat "$log" >&2
    echo "failed: $message" >&2
  fi
  rm -f "$log"
  return "$status"
}

# Copies SOURCE to TARGET when TARGET is missing or differs from it. The copy takes TARGET's place
# by a rename, so a program still running from TARGET keeps its own file; an unchanged TARGET is
# left as it is.
# Usage: copy_if_changed SOURCE TARGET
copy_if_changed() {
  local source=$1 target=$2
  cmp -s "$source" "$target" && return 0
  cp "$source" "$target.new"
  mv -f "$target.new" "$target"
}

# Whether OUTPUT is missing or was built from other inputs than those whose checksums RECORD
# holds; a stale output's RECORD is removed, so that a build that fails is tried again. A builder
# rebuilt but unchanged leaves its outputs fresh.
# Usage: if is_stale RECORD OUTPUT INPUT...; then build OUTPUT; record_inputs RECORD INPUT...; fi
is_stale() {
  local record=$1 output=$2
  shift 2
  if [ -f "$output" ] && [ -f "$record" ] && sha256sum "$@" | cmp -s - "$record"; then return 1; fi
  rm -f "$record"
}
record_inputs() {
  local record=$1
  shift
  sha256sum "$@" >"$record"
}
