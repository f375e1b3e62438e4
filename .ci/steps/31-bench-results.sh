# SPDX-License-Identifier: MIT
# The checked-in figures must be those of the code as it is: every table in
# bench/results/ names the commit it measured (bench/report.py writes the
# line), and that commit must be an ancestor of HEAD (or HEAD itself),
# measured from a clean tree, and no older than the last change to the
# kernels, the code the figures time: linalg/src/kernel/ (the bodies, the
# table and the dispatch), linalg/src/isa/ (the instruction sets) and
# linalg/src/scalar/ (the scalar kernel set). Regenerate with
# `cmake --workflow --preset bench-results` and commit the result.
set -euo pipefail
cd "$(dirname "$0")/../.."

kernels=(linalg/src/kernel linalg/src/isa linalg/src/scalar)
if [ "$(git rev-parse --is-shallow-repository)" = true ]; then
    # Without the history no commit can be placed: say so, and check what
    # can be checked (a clean measurement naming a commit) below.
    echo "bench/results: a shallow clone; the commits' order is not checked"
    shallow=1
else
    shallow=0
fi
last_kernel_change=$(git log -1 --format=%H -- "${kernels[@]}")
status=0
found=0
for table in bench/results/*.md; do
    found=$((found + 1))
    line=$(sed -n 's/^Commit: //p' "$table" | head -n 1)
    measured=${line%% *}
    if [ -z "$measured" ]; then
        echo "$table: names no commit (a 'Commit: ' line); regenerate it"
        status=1
    elif [ "$line" != "$measured" ]; then
        echo "$table: measured $line; regenerate it from a clean tree"
        status=1
    elif [ "$shallow" -eq 1 ]; then
        :
    elif ! git cat-file -e "$measured^{commit}" 2>/dev/null ||
        ! git merge-base --is-ancestor "$measured" HEAD; then
        echo "$table: commit $measured is not an ancestor of HEAD; regenerate it"
        status=1
    elif [ -n "$last_kernel_change" ] &&
        ! git merge-base --is-ancestor "$last_kernel_change" "$measured"; then
        echo "$table: commit $measured is older than the last change to the kernels" \
            "($(git log -1 --format='%h %s' "$last_kernel_change")); regenerate it"
        status=1
    fi
done
if [ "$found" -eq 0 ]; then
    echo "bench/results: no tables"
    status=1
fi
[ "$status" -eq 0 ] && echo "bench/results: $found tables, each of a commit that has the kernels as they are"
exit "$status"
