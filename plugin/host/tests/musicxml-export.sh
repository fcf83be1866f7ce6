#!/bin/sh
# Runs kelvane-host on one score file and checks the outcome:
#   musicxml-export.sh HOST SCORE OUTPUT [EXPECTED.gmn]   exit 0, OUTPUT written (equal to EXPECTED byte for byte)
#   musicxml-export.sh --refused HOST SCORE OUTPUT TEXT  exit 2, no OUTPUT, TEXT on standard error
set -u
refused=false
if [ "$1" = "--refused" ]; then
    refused=true
    shift
fi
host=$1 score=$2 output=$3 expected=${4:-}
mkdir -p "$(dirname "$output")"
rm -f "$output"
"$host" "$score" --no-comments -o "$output" >"$output.out.txt" 2>"$output.err.txt"
status=$?
if $refused; then
    if [ "$status" -ne 2 ]; then
        echo "expected exit status 2, got $status"; cat "$output.err.txt"; exit 1
    fi
    if [ -e "$output" ]; then
        echo "a refused score left $output"; exit 1
    fi
    if ! grep -qF -- "$expected" "$output.err.txt"; then
        echo "standard error lacks: $expected"; echo "it reads:"; cat "$output.err.txt"; exit 1
    fi
    exit 0
fi
if [ "$status" -ne 0 ]; then
    echo "expected exit status 0, got $status"; cat "$output.err.txt"; exit 1
fi
if [ -n "$expected" ] && ! cmp -s "$output" "$expected"; then
    echo "$output differs from $expected:"; diff "$output" "$expected"; exit 1
fi
exit 0
