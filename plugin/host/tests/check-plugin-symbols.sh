#!/bin/sh
# Checks the binding between kelvane.fxt and kelvane-host: of the symbols the plug-in leaves
# undefined, exactly the fifteen host and Win32 functions are not defined by the runtime libraries it
# needs (C, C++ and, in sanitizer builds, the sanitizer runtimes); the host program exports all fifteen.
# (What the plug-in exports is checked on its own.)
#   check-plugin-symbols.sh NM PLUGIN HOST
set -eu
nm=$1 plugin=$2 host=$3

imports="CheckDlgButton GetDlgItemTextA GetSaveFileNameA GetWindowTextA HostEndDialog HostKeyOfMeasure
HostLoadFrame HostLoadRecord HostLoadText HostNotePitch HostReleaseFrame HostRunDialog HostStaffContext
MessageBoxA SetDlgItemTextA"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# compare WHAT GOT EXPECTED: reports the difference of two sorted symbol lists.
compare() {
    printf '%s\n' "$2" > "$work/got"
    printf '%s\n' "$3" > "$work/expected"
    if ! diff "$work/expected" "$work/got" > "$work/diff"; then
        echo "$1 differ (< expected, > found):"
        cat "$work/diff"
        status=1
    fi
}

names() { sed 's/@.*//' | sort -u; }

for library in $(ldd "$plugin" | awk '$2 == "=>" && $3 ~ /^\// {print $3}'); do
    "$nm" -D --defined-only "$library" | awk '{print $NF}'
done | names > "$work/runtime"
"$nm" -D --undefined-only "$plugin" | awk '$1 == "U" {print $2}' | names > "$work/undefined"
compare "symbols that $plugin leaves to its host" \
    "$(comm -23 "$work/undefined" "$work/runtime")" \
    "$(printf '%s\n' $imports | sort)"

"$nm" -D --defined-only "$host" | awk '{print $NF}' | names > "$work/provided"
compare "host and Win32 functions that $host exports" \
    "$(printf '%s\n' $imports | sort | comm -12 - "$work/provided")" \
    "$(printf '%s\n' $imports | sort)"
exit $status
