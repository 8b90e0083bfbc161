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

doc=share/doc/garvelin
for file in bin/garvelin share/man/man1/garvelin.1.gz share/man/man5/garvelin.cfg.5.gz \
    $doc/README.md $doc/copyright $doc/examples/README.md $doc/examples/crontab \
    $doc/examples/systemd/garvelin.service $doc/examples/systemd/garvelin.timer \
    $doc/examples/systemd/usr-local.conf \
    $doc/examples/point/Garvelin.cfg $doc/examples/point/Garvelin/FileEcho.cfg \
    $doc/examples/point/Mail/Inbound/ND000001.TIC $doc/examples/linuxpoint/Garvelin.cfg \
    $doc/examples/linuxpoint/FileEcho.cfg $doc/examples/linuxpoint/inbound/ND000001.TIC; do
    [ -f "$usr/$file" ] || fail "not installed: $file"
done
# The package's README is the program's own, not the examples'.
cmp -s "$usr/$doc/README.md" "$(dirname "$0")/../README.md" || fail "$doc/README.md is not the README"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
    "$usr/$doc/copyright" || fail "$doc/copyright is no Debian copyright file"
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
cp -r "$usr/$doc/examples/point" "$point"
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

# The Linux example, without any drive, from another directory.
linuxpoint=$work/linuxpoint
cp -r "$usr/$doc/examples/linuxpoint" "$linuxpoint"
set +e
(cd / && env -u GARVELIN_DRIVE_C "$usr/bin/garvelin" -C "$linuxpoint" >"$work/output" 2>&1)
code=$?
set -e
[ "$code" -eq 0 ] || fail "linuxpoint: exit code $code: $(cat "$work/output")"
for file in files/nodediff/NODEDIFF.A12 files/fidonews/FNEWS401.ZIP files/local/README.TXT \
    files/pending/DOOMFIX.ZIP files/dupes/FN000003.TIC inbound/BD000005.TIC log/garvelin.log; do
    [ -f "$linuxpoint/$file" ] || fail "linuxpoint: missing after the run: $file"
done
echo "installed program ran the example point systems"
