#!/usr/bin/env bash
# Installs the Debian packages the build needs; does nothing when they are all present.
# lzma-dev and liblzf-dev ship the C sources that the build compiles; libzstd-dev's
# static archive also provides the FSE and Huffman stages. clang and its runtime
# build the fuzz targets; strace lets a program test interrupt a write.
set -euo pipefail
pkgs=(g++ cmake make libgtest-dev libgmock-dev
      zlib1g-dev libbz2-dev liblz4-dev libzstd-dev libbrotli-dev lzma-dev
      libzopfli-dev libsnappy-dev liblzf-dev libdivsufsort-dev
      clang libclang-rt-14-dev strace)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi
