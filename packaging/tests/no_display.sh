#!/usr/bin/env bash
# Started where the windows cannot be shown, the program says so in Portuguese and exits with
# status 1: not Qt's abort (134, a core dump) nor its advice to reinstall.
#   no_display.sh PROGRAM
set -uo pipefail
program=$1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# case name | environment beyond PATH and HOME
cases=(
    "no session|"
    "unknown platform plugin|QT_QPA_PLATFORM=nonexistent"
    "X server not reachable|DISPLAY=:4242"
)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for entry in "${cases[@]}"; do
    name=${entry%%|*}
    before=$failures
    read -r -a extra <<<"${entry#*|}"
    status=0
    env -i PATH=/usr/bin:/bin HOME="$scratch" LANG=C.UTF-8 "${extra[@]}" \
        timeout 20 "$program" >"$scratch/stdout" 2>"$scratch/stderr" || status=$?
    stderr=$(cat "$scratch/stderr")
    [ "$status" -eq 1 ] || fail "$name: exit status $status, expected 1"
    grep -qF "precisa de uma sessão gráfica" <<<"$stderr" || fail "$name: no explanation on stderr"
    grep -qF "A variável QT_QPA_PLATFORM escolhe" <<<"$stderr" ||
        fail "$name: QT_QPA_PLATFORM is not explained"
    grep -qF "Reinstalling" <<<"$stderr" && fail "$name: Qt's advice to reinstall is shown"
    if [ "$failures" -gt "$before" ]; then
        echo "--- $name, stderr:" >&2
        echo "$stderr" >&2
    fi
done
[ "$failures" -eq 0 ] && echo "${#cases[@]} cases: each explained in Portuguese, exit status 1"
[ "$failures" -eq 0 ]
