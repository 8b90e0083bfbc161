#!/usr/bin/env bash
# The manual pages render without a warning, and name every option and every setting.
# Argument: the directory of the page sources.
set -euo pipefail
doc=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

for page in "$doc/garvelin.1" "$doc/garvelin.cfg.5"; do
    warnings=$(groff -man -ww -z "$page" 2>&1) || fail "$page: groff failed: $warnings"
    [ -z "$warnings" ] || fail "$page: $warnings"
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done

# Each option and each configuration keyword has its own entry (a tag line of its own).
tags() { grep -A1 -E '^\.TP$' "$1" | grep -vxE '\.TP|--'; }
for tag in '.BI \-C " dir"' '.B \-\-check' '.B \-\-dry\-run' '.BR \-h ", " \-\-help' \
    '.B \-\-version'; do
    tags "$doc/garvelin.1" | grep -qxF "$tag" || fail "garvelin.1 has no entry $tag"
done
for keyword in SYSOP ADDRESS ORIGIN INBOUND LOG LOGFILE ANNOUNCEFILES DELETETICK TICKDEST \
    BADTICKS FILEAREADESC UNKNOWNAREA MAXNUMBER DUPES MESSAGEBASE ANNOUNCEPERAREA PAUSE PKT \
    PKTAREA FILE_ID PKTNAME CHECKCRC TICPASSWORD HOLDMISSING REPLACES LDESC LOGSTYLE SYSLOG SYNC \
    DIZ LONGNAMES ROUNDS; do
    tags "$doc/garvelin.cfg.5" | grep -qE "^\.(BI|BR) $keyword " ||
        fail "garvelin.cfg.5 has no entry for $keyword"
done
for tickline in Area File Origin Desc Crc Size From Pw Replaces LDesc Lfile Fullname; do
    tags "$doc/garvelin.cfg.5" | grep -qE "^\.BI $tickline " ||
        fail "garvelin.cfg.5 has no entry for the tick line $tickline"
done
echo "manual pages render cleanly and are complete"
