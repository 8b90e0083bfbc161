#!/usr/bin/env bash
# `cpack -G DEB` makes the Debian package garvelin of what `cmake --install` installs; the
# program unpacked from it runs.
# Argument: the build directory.
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/garvelin-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" ||
    fail "cpack: $(cat "$work/cpack.log")"
deb=$work/garvelin_1.00_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no package $deb: $(ls "$work")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = garvelin ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.00 ] || fail "Version: $(field Version)"
[ "$(field Section)" = net ] || fail "Section: $(field Section)"
description=$(field Description)
[ "${description%%$'\n'*}" = "tick file processor for a FidoNet point system" ] ||
    fail "Description: $description"
# The dependencies come from the libraries the program links to.
depends=$(field Depends)
for library in libc6 libstdc++6 libgcc-s1 libxxhash0; do
    [[ $depends == *"$library "* || $depends == *"$library," || $depends == *"$library" ]] ||
        fail "Depends lacks $library: $depends"
done

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for file in ./usr/bin/garvelin ./usr/share/man/man1/garvelin.1.gz \
    ./usr/share/man/man5/garvelin.cfg.5.gz ./usr/share/doc/garvelin/README.md \
    ./usr/share/doc/garvelin/crontab ./usr/share/doc/garvelin/systemd/garvelin.service \
    ./usr/share/doc/garvelin/systemd/garvelin.timer \
    ./usr/share/doc/garvelin/point/Garvelin.cfg \
    ./usr/share/doc/garvelin/point/Garvelin/FileEcho.cfg; do
    grep -qxF "$file" "$work/contents" || fail "not in the package: $file"
done
programs=$(grep -c '^\./usr/bin/.' "$work/contents")
[ "$programs" -eq 1 ] || fail "$programs files in /usr/bin, expected only garvelin"

dpkg-deb -x "$deb" "$work/unpacked"
version=$("$work/unpacked/usr/bin/garvelin" --version)
[ "$version" = "Garvelin v1.00" ] || fail "--version printed '$version'"
echo "package $(basename "$deb") made, listed and unpacked"
