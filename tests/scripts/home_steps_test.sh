#!/usr/bin/env bash
# The steps that keep scripts/run's home folder: the program copied only when the build made a
# different one, by a rename that leaves a running copy its file; a module rebuilt only when its
# inputs' contents changed.
set -euo pipefail
source "$(dirname "$0")/../../scripts/steps.sh"

source "$(dirname "$0")/script_checks.sh"

# copy_if_changed
echo "first build" >"$work/built"
copy_if_changed "$work/built" "$work/home"
check "a missing copy is made" "first build" "$(cat "$work/home")"
before=$(stat -c %i:%Y "$work/home")
touch -d '+2 seconds' "$work/built"  # a newer build time, the same contents
copy_if_changed "$work/built" "$work/home"
check "an equal build leaves the copy untouched" "$before" "$(stat -c %i:%Y "$work/home")"
exec {running}<"$work/home"
echo "second build" >"$work/built"
copy_if_changed "$work/built" "$work/home"
check "a different build replaces the copy" "second build" "$(cat "$work/home")"
check "the replaced copy stays whole for who holds it" "first build" "$(cat <&"$running")"
exec {running}<&-
check "no stray file is left" "built home" "$(cd "$work" && echo *)"

# is_stale and record_inputs: each case changes the inputs or the output, then asks.
mkdir "$work/module"
cd "$work/module"
fresh_module() {
  echo "rows" >out.qem
  printf 'builder 1' >builder
  printf 'key' >key
  record_inputs record builder key
}
cases=(
  "nothing changed|:|fresh"
  "a builder rebuilt the same|touch -d '+2 seconds' builder|fresh"
  "a builder changed|printf 'builder 2' >builder|stale"
  "a key changed|printf 'other key' >key|stale"
  "the output gone|rm out.qem|stale"
  "the record gone|rm record|stale"
)
for case in "${cases[@]}"; do
  IFS='|' read -r what change expected <<<"$case"
  fresh_module
  eval "$change"
  actual=fresh
  if is_stale record out.qem builder key; then actual=stale; fi
  check "$what" "$expected" "$actual"
  if [ "$actual" = stale ]; then
    check "$what: the record goes" "" "$(ls record 2>/dev/null || true)"
  fi
done

finish_checks "home steps"
