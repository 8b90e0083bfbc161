#!/usr/bin/env bash
# Builds Garvelin and runs it on a fresh copy of an example point system in a temporary
# directory, then shows what the run did: `scripts/demo.sh` the one with Linux paths and the
# recommended settings (examples/linuxpoint), `scripts/demo.sh dos` the one with DOS paths on
# drive C: (examples/point).
set -euo pipefail
kind=${1:-linux}
case $kind in
linux) example=examples/linuxpoint ;;
dos) example=examples/point ;;
*) echo "usage: scripts/demo.sh [linux|dos]" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target garvelin msgdump -j"$(nproc)" >/dev/null
bin=$PWD/build

work=$(mktemp -d /tmp/garvelin-demo-XXXXXX)
cp -r "$example/." "$work/"
cd "$work"

section() { printf '\n\033[1m== %s\033[0m\n' "$1"; }
listfiles() { (find . -type f | sort | sed 's|^\./|  |'); }
# DOS text (CR LF, code page 437) as Linux text.
dostext() { tr -d '\r' <"$1" | iconv -f CP437 -t UTF-8 | sed 's/^/  | /'; echo; }

if [ "$kind" = dos ]; then
    export GARVELIN_DRIVE_C=$work
    section "The example point system in $work (drive C: is this directory)"
else
    unset GARVELIN_DRIVE_C
    section "The example point system in $work (Linux paths, no drive letters)"
fi
listfiles

section "Running garvelin in $work"
echo "  Its output is not a terminal here, so it prints each activity text instead of"
echo "  drawing its screen (run it in a terminal of 80x25 or more to see the screen)."
set +e
"$bin/garvelin" | sed 's/^/  /'
code=${PIPESTATUS[0]}
set -e
echo
echo "  exit code: $code"

section "Where each file is now"
if [ "$kind" = dos ]; then
    files=Files netmail=Mail/NetMail log=Logs/Garvelin.log
    cat <<'TEXT'
  Files/<area>/  the files of listed areas      Files/Pending/  files of unlisted areas
  Files/Tick/    their processed tick files     Files/Dupes/    tick files sent twice
  Files/BadTick/ ticks whose file is missing    Mail/NetMail/   the announcements
TEXT
else
    files=files netmail=netmail log=log/garvelin.log
    cat <<'TEXT'
  files/<area>/  the files of listed areas      files/pending/  files of unlisted areas
  files/tick/    their processed tick files     files/dupes/    tick files sent twice
  files/badtick/ bad ticks                      netmail/        the announcements
  inbound/       a tick waiting for its file (HOLDMISSING)
TEXT
fi
listfiles

for list in "$files/ALLFILES.LST" "$files/LOCAL.LST"; do
    if [ -f "$list" ]; then
        section "All-files list $list"
        dostext "$list"
    fi
done

section "Announcements to the sysop (stored netmail in $netmail)"
shopt -s nullglob
messages=("$netmail"/*.msg inbound/*.pkt Mail/Inbound/*.pkt)
if [ ${#messages[@]} -eq 0 ]; then
    echo "  (none)"
else
    "$bin/msgdump" "${messages[@]}" | sed 's/^/  /'
fi

section "The log $log"
dostext "$log"

echo
if [ "$kind" = dos ]; then
    echo "Run it again to see the second run: cd $work && GARVELIN_DRIVE_C=$work $bin/garvelin"
else
    echo "Run it again to see the second run: cd $work && $bin/garvelin"
fi
