#!/usr/bin/env bash
# Builds Garvelin and runs it on a fresh copy of the example point system in a temporary
# directory, then shows what the run did.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target garvelin msgdump -j"$(nproc)" >/dev/null
bin=$PWD/build

work=$(mktemp -d /tmp/garvelin-demo-XXXXXX)
cp -r examples/point/. "$work/"
cd "$work"

section() { printf '\n\033[1m== %s\033[0m\n' "$1"; }
listfiles() { (find . -type f | sort | sed 's|^\./|  |'); }
# DOS text (CR LF, code page 437) as Linux text.
dostext() { tr -d '\r' <"$1" | iconv -f CP437 -t UTF-8 | sed 's/^/  | /'; echo; }

section "The example point system in $work (drive C: is this directory)"
listfiles

section "Running garvelin (GARVELIN_DRIVE_C=$work)"
echo "  Its output is not a terminal here, so it prints each activity text instead of"
echo "  drawing its screen (run it in a terminal of 80x25 or more to see the screen)."
set +e
GARVELIN_DRIVE_C=$work "$bin/garvelin" | sed 's/^/  /'
code=${PIPESTATUS[0]}
set -e
echo
echo "  exit code: $code"

section "Where each file is now"
cat <<'TEXT'
  Files/<area>/  the files of listed areas      Files/Pending/  files of unlisted areas
  Files/Tick/    their processed tick files     Files/Dupes/    tick files sent twice
  Files/BadTick/ ticks whose file is missing    Mail/NetMail/   the announcements
TEXT
listfiles

for list in Files/ALLFILES.LST Files/LOCAL.LST; do
    if [ -f "$list" ]; then
        section "All-files list C:\\${list//\//\\}"
        dostext "$list"
    fi
done

section "Announcements to the sysop (stored netmail in C:\\Mail\\NetMail)"
shopt -s nullglob
messages=(Mail/NetMail/*.msg Mail/Inbound/*.pkt)
if [ ${#messages[@]} -eq 0 ]; then
    echo "  (none)"
else
    "$bin/msgdump" "${messages[@]}" | sed 's/^/  /'
fi

section "The log C:\\Logs\\Garvelin.log"
dostext Logs/Garvelin.log

echo
echo "Run it again to see the second run: cd $work && GARVELIN_DRIVE_C=$work $bin/garvelin"
