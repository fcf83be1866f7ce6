#!/bin/sh
# Fails unless the shared library exports exactly the two C functions of its interface.
# usage: check-exports.sh NM LIBRARY
exports=$("$1" -D --defined-only "$2" | awk '{ print $3 }' | sort | tr '\n' ' ')
if [ "$exports" != "plimsor plimsorVerInt " ]; then
    echo "unexpected exports: $exports"
    exit 1
fi
