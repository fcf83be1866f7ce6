#!/bin/sh
# Makes the wine prefix $WINEPREFIX if it is not there yet, then starts a wine server that keeps
# running until `wineserver -k`, in place of any server that still runs for the prefix.
# usage: start-wine.sh WINE WINESERVER
set -e
wine=$1
wineserver=$2
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot --init
fi
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w
"$wineserver" -p </dev/null >/dev/null 2>&1
# The first program of a wine session starts wine's services, which live as long as the server and
# keep the standard streams they were given: here they get none of a test's.
"$wine" cmd /c exit </dev/null >/dev/null 2>&1
