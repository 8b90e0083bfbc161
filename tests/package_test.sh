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
# The dependencies come from the shared libraries the program links to (checked below): the C
# library at least, and the others when the build links them shared.
depends=$(field Depends)
[[ $depends == *"libc6 "* || $depends == *"libc6," || $depends == *"libc6" ]] ||
    fail "Depends lacks libc6: $depends"

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
doc=./usr/share/doc/garvelin
for file in ./usr/bin/garvelin ./usr/share/man/man1/garvelin.1.gz \
    ./usr/share/man/man5/garvelin.cfg.5.gz $doc/README.md $doc/copyright \
    $doc/examples/README.md $doc/examples/crontab $doc/examples/systemd/garvelin.service \
    $doc/examples/systemd/garvelin.timer $doc/examples/systemd/usr-local.conf \
    $doc/examples/point/Garvelin.cfg $doc/examples/point/Garvelin/FileEcho.cfg \
    $doc/examples/linuxpoint/Garvelin.cfg; do
    grep -qxF "$file" "$work/contents" || fail "not in the package: $file"
done
programs=$(grep -c '^\./usr/bin/.' "$work/contents")
[ "$programs" -eq 1 ] || fail "$programs files in /usr/bin, expected only garvelin"

dpkg-deb -x "$deb" "$work/unpacked"
cmp -s "$work/unpacked/$doc/README.md" "$(dirname "$0")/../README.md" ||
    fail "the package's README.md is not the README"
# Each shared library the program needs (libarchive among them once it reads archives) comes
# from a package that the dependencies name.
for soname in $(readelf -d "$work/unpacked/usr/bin/garvelin" |
    sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # awk reads to the end, so that ldconfig never meets a closed pipe (SIGPIPE under pipefail).
    library=$(ldconfig -p | awk -v name="$soname" '$1 == name && !found { print $NF; found = 1 }')
    [ -n "$library" ] || fail "no $soname on this system"
    owner=$(dpkg -S "$library" 2>/dev/null || dpkg -S "$(realpath "$library")") ||
        fail "no package holds $library"
    owner=${owner%%:*}
    [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] ||
        fail "Depends lacks $owner, the package of $soname: $depends"
done
version=$("$work/unpacked/usr/bin/garvelin" --version)
[ "$version" = "Garvelin v1.00" ] || fail "--version printed '$version'"
echo "package $(basename "$deb") made, listed and unpacked"
