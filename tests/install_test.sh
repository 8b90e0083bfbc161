#!/usr/bin/env bash
# `cmake --install` into a temporary DESTDIR puts the program, its manual pages and the examples
# in place, and the installed program processes the installed example point system.
# Argument: the build directory.
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/garvelin-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log"
usr=$work/root/usr

for file in bin/garvelin share/man/man1/garvelin.1.gz share/man/man5/garvelin.cfg.5.gz \
    share/doc/garvelin/README.md share/doc/garvelin/crontab \
    share/doc/garvelin/systemd/garvelin.service share/doc/garvelin/systemd/garvelin.timer \
    share/doc/garvelin/point/Garvelin.cfg share/doc/garvelin/point/Garvelin/FileEcho.cfg \
    share/doc/garvelin/point/Mail/Inbound/ND000001.TIC; do
    [ -f "$usr/$file" ] || fail "not installed: $file"
done
[ -x "$usr/bin/garvelin" ] || fail "bin/garvelin is not executable"
[ "$(ls "$usr/bin")" = garvelin ] || fail "more than the program in bin: $(ls "$usr/bin")"

# The installed manual pages, compressed as installed, render without warnings.
for page in man1/garvelin.1.gz man5/garvelin.cfg.5.gz; do
    warnings=$(MANWIDTH=80 man --warnings -l "$usr/share/man/$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done

# The installed program on a copy of the installed example point system, started from another
# directory with -C, as cron starts it.
point=$work/point
cp -r "$usr/share/doc/garvelin/point" "$point"
set +e
(cd / && GARVELIN_DRIVE_C=$point "$usr/bin/garvelin" -C "$point" >"$work/output" 2>&1)
code=$?
set -e
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/output")"

# Where the example's files belong: the two known areas, the FILE_ID listing's file, the
# unknown area's file waiting in Pending, the dupe and the bad tick set aside.
for file in Files/Nodediff/NODEDIFF.A12 Files/FidoNews/FNEWS401.ZIP Files/Local/README.TXT \
    Files/ALLFILES.LST Files/LOCAL.LST Files/Pending/DOOMFIX.ZIP Files/Pending/GM000004.TIC \
    Files/Dupes/FN000003.TIC Files/BadTick/BD000005.TIC Files/Tick/ND000001.TIC \
    Files/Tick/FN000002.TIC Files/Tick/GRVL0001.TIC Logs/Garvelin.log Garvelin.lck; do
    [ -f "$point/$file" ] || fail "missing after the run: $file"
done
left=$(find "$point/Mail/Inbound" -type f)
[ -z "$left" ] || fail "left in the inbound directory: $left"
# One announcement each: three known areas, the unknown area, the dupe, the bad tick.
messages=$(find "$point/Mail/NetMail" -name '*.msg' | wc -l)
[ "$messages" -eq 6 ] || fail "$messages stored messages, expected 6"
echo "installed program ran the example point system"
