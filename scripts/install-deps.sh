#!/usr/bin/env bash
# Installs the Debian packages that building and testing Garvelin needs (run as root).
set -euo pipefail
# groff and man-db render the manual pages; dpkg-dev and file make the Debian package; zlib1g-dev
# computes the CRC-32; libarchive-dev reads FILE_ID.DIZ from archives; libxxhash-dev checks list
# bytes against what a read of the list found.
packages=(g++ cmake ninja-build libgtest-dev tmux faketime crashmail strace clang libclang-rt-dev
          groff man-db dpkg-dev file zlib1g-dev libarchive-dev libxxhash-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
fi
