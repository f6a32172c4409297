#!/usr/bin/env bash
# Prepares this machine for a build: installs the Debian packages that are
# missing and fetches the Lua source into BUILD_DIR/_deps/lua5.1.  Running
# it again changes nothing.  Installing needs root; without it the script
# prints the command to run and fails.
#
# Usage: tools/setup.sh [BUILD_DIR]     (default: build, or $VEK_BUILD_DIR)
set -euo pipefail

if [[ ${1:-} == -h || ${1:-} == --help ]]; then
  sed -n '2,7s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"
  exit 0
fi
if [[ ${1:-} == -* ]]; then
  echo "setup: unknown option '$1'; usage: tools/setup.sh [BUILD_DIR]" >&2
  exit 2
fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-${VEK_BUILD_DIR:-build}}
[[ $build_dir == /* ]] || build_dir=$root/$build_dir

packages=(
  g++ make cmake pkg-config
  clang               # the second compiler, and libFuzzer for fuzz/ (tools/fuzz.sh)
  libclang-rt-14-dev  # clang's libFuzzer and sanitizer runtimes
  llvm                # llvm-symbolizer, for the sanitizers' stack traces
  dpkg-dev            # dpkg-source, to unpack the Lua source package
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  libffi-dev uuid-dev
  libsqlite3-dev sqlite3  # the registry's database, and the CLI its tests and benchmark run
  lua5.1              # the stock interpreter, for comparisons in benchmarks
  python3
  libexpat1-dev expat libxml2-utils   # the XML extension's parser; xmlwf and xmllint in tests
  libcurl4-openssl-dev curl openssl   # the HTTP extension's transfers; a client and certificates in tests
  bison flex          # the layout grammar's recognizer that bench/layout_compile.py compares with
  valgrind            # callgrind, which the benchmarks count instructions with
  zlib1g-dev          # deflate and inflate of the zip classes' record layer
  libzip-dev          # the zip classes' direct reader of archives
  zip unzip           # archives made and checked by the zip tests and benchmark
  libcairo2-dev       # drawings of the print service and the graph destinations
  libpng-dev          # PNG pictures read and written
  libjpeg62-turbo-dev # the picture converter's JPEG files
  libgif-dev          # the picture converter's GIF files
  libtiff-dev         # the picture converter's TIFF files
  fonts-dejavu-core   # the font the charts' text is drawn in
  pngcheck file       # checks of the pictures in tests
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  if ((EUID != 0)); then
    echo "setup: missing Debian packages: ${missing[*]}" >&2
    echo "setup: install them as root, then run this again:" >&2
    echo "apt-get update" >&2
    echo "apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

"$root/tools/fetch_lua_source.sh" "$build_dir/_deps/lua5.1"
