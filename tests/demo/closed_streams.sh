#!/bin/sh
# SPDX-License-Identifier: MIT
# The demonstration with a standard stream closed or full must still exit by
# itself, within a bound, and say through its exit status whether its output
# arrived: nothing it cannot write may make it hang, crash or claim success.
#   closed_streams.sh <demo> <expected output> [emulator...]
set -u
demo=$1
expected=$2
shift 2
limit=30
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

check() {
    name=$1
    want=$2
    status=$3
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "$name: still running after $limit s"
        failures=$((failures + 1))
    elif [ "$status" -gt 128 ]; then
        echo "$name: killed by signal $((status - 128))"
        failures=$((failures + 1))
    elif [ "$want" = zero ] && [ "$status" -ne 0 ]; then
        echo "$name: exit status $status, expected 0"
        failures=$((failures + 1))
    elif [ "$want" = nonzero ] && [ "$status" -eq 0 ]; then
        echo "$name: exit status 0 although its output was lost"
        failures=$((failures + 1))
    fi
}

# Standard error closed, standard output fine: the whole text, status 0.
(exec 2>&-; exec timeout -k 5 "$limit" "$@" "$demo" >"$scratch/out" </dev/null)
check "standard error closed" zero $?
if ! cmp -s "$scratch/out" "$expected"; then
    echo "standard error closed: standard output differs"
    failures=$((failures + 1))
fi

# Standard output full and standard error closed: the report cannot be
# written either; the status must still say failure.
(exec 2>&-; exec timeout -k 5 "$limit" "$@" "$demo" >/dev/full </dev/null)
check "standard output full, standard error closed" nonzero $?

# Standard output closed: a failure, reported in one line on standard error.
(exec 1>&-; exec timeout -k 5 "$limit" "$@" "$demo" 2>"$scratch/err" </dev/null)
check "standard output closed" nonzero $?
if [ "$(wc -l <"$scratch/err")" -ne 1 ]; then
    echo "standard output closed: expected one line on standard error, got:"
    cat "$scratch/err"
    failures=$((failures + 1))
fi

# Both closed.
(exec 1>&- 2>&-; exec timeout -k 5 "$limit" "$@" "$demo" </dev/null)
check "standard output and standard error closed" nonzero $?

[ "$failures" -eq 0 ]
