#!/bin/sh
# Converts every MIDI file of the shared real/ and pairs/ folders with tandrel and has the GUIDO engine
# parse every result; the broken files of corrupt/ (all but the valid reference) must fail and leave no
# output. usage: convert-all.sh TANDREL NODE GUIDO_CHECK DATA_DIR WORK_DIR
# An empty DATA_DIR (the build found no shared test data) skips the test: exit status 77.
set -u
tandrel=$1 node=$2 check=$3 data=$4 work=$5
if [ -z "$data" ]; then
    echo "skipped: the shared test data was not found when the build was configured"
    exit 77
fi
rm -rf "$work" && mkdir -p "$work" || exit 1
: > "$work/empty.ini"
: > "$work/list"
failed=0
for input in "$data"/real/*.mid "$data"/pairs/*.mid "$data"/corrupt/00_valid.mid; do
    output="$work/$(basename "$(dirname "$input")")-$(basename "$input" .mid).gmn"
    if "$tandrel" "$work/empty.ini" "$input" "$output" > /dev/null; then
        echo "$output" >> "$work/list"
    else
        echo "not converted: $input"
        failed=1
    fi
done
for input in "$data"/corrupt/*.mid; do
    [ "$(basename "$input")" = 00_valid.mid ] && continue
    output="$work/corrupt-$(basename "$input" .mid).gmn"
    if "$tandrel" "$work/empty.ini" "$input" "$output" > /dev/null 2>&1 || [ -e "$output" ]; then
        echo "converted a broken file or left output behind: $input"
        failed=1
    fi
done
leftovers=$(find "$work" -name '*.tmp*' | head -1)
[ -z "$leftovers" ] || { echo "temporary file left behind: $leftovers"; failed=1; }
"$node" "$check" --list "$work/list" || failed=1
exit $failed
