# Shared by the script tests: a scratch folder removed at exit, and `check`, which counts a case
# whose actual value differs from the expected one and prints both.
# Usage: source this file, call check "what" expected actual, and end with finish_checks "name".
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() {
  local what=$1 expected=$2 actual=$3
  if [ "$expected" != "$actual" ]; then
    printf 'FAILED: %s\nexpected: %q\nactual:   %q\n' "$what" "$expected" "$actual" >&2
    failures=$((failures + 1))
  fi
}

finish_checks() {
  ((failures == 0)) || exit 1
  echo "$1: all cases pass"
}
