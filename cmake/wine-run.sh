#!/bin/sh
# wine-run.sh PREFIX RUNTIME_DIRS PROGRAM [ARGS...]
# Runs a Windows program under wine, quietly and without dialogs, in the wine prefix PREFIX (made on
# first use), with the colon-separated Linux folders RUNTIME_DIRS on the DLL search path. The
# program's exit status is passed on.
set -eu
prefix=$1
runtime_dirs=$2
shift 2

wine=$(command -v wine64 || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; } || wine=$(command -v wine)

export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEARCH=win64
# No prompt to install the .NET or HTML runtimes: console programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# Wine keeps Windows file names in the encoding of the Unix locale; only UTF-8 holds every name.
unset LC_ALL
export LC_CTYPE=C.UTF-8

winepath=""
old_ifs=$IFS
IFS=:
for dir in $runtime_dirs; do
    winepath="${winepath:+$winepath;}Z:$(printf '%s' "$dir" | tr / '\\')"
done
IFS=$old_ifs
export WINEPATH="$winepath"

# Tests start in parallel; only the first makes the prefix, the others wait for it.
mkdir -p "$(dirname "$prefix")"
if [ ! -f "$prefix/.velk-ready" ]; then
    (
        flock 9
        if [ ! -f "$prefix/.velk-ready" ]; then
            "$wine" wineboot --init >/dev/null 2>&1 || true
            wineserver="$(dirname "$wine")/wineserver"
            [ -x "$wineserver" ] || wineserver=wineserver
            "$wineserver" --wait 2>/dev/null || true
            touch "$prefix/.velk-ready"
        fi
    ) 9>"$prefix.lock"
fi

exec "$wine" "$@"
