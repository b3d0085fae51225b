#!/usr/bin/env bash
# Builds the two libraries that the Windows cross build needs and no Debian package offers
# for MinGW: libpng and libjpeg (Debian's framework package has its bundled copies
# removed). Both come from Debian's own source packages and are built statically, without
# SIMD, into build-windows-deps/prefix, where the MinGW toolchain file looks for them.
#
# A second run finds the stamp of the first and does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

root="$PWD/build-windows-deps"
prefix="$root/prefix"
stamp="$prefix/.built-from"
toolchain="$PWD/cmake/toolchains/x86_64-w64-mingw32.cmake"
packages=(libpng1.6 libjpeg-turbo)

if [ -f "$stamp" ]; then
    echo "windows deps: already built ($(paste -sd ' ' "$stamp"))"
    exit 0
fi

rm -rf "$root"
mkdir -p "$root/apt/lists/partial" "$root/apt/cache/archives/partial" "$root/src" "$prefix"

# A private apt configuration with source entries, so that `apt-get source` works without
# touching the system's own lists. Security updates first; where the mirror lacks a file
# that the security index names, the release and its updates are used instead.
fetch_sources() {
    local list="$root/apt/sources.list" suites=("$@") suite
    : > "$list"
    for suite in "${suites[@]}"; do
        echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $suite main" >> "$list"
    done

    local -a options=(
        -o "Dir::Etc::SourceList=$list"
        -o "Dir::Etc::SourceParts=/dev/null"
        -o "Dir::State::Lists=$root/apt/lists"
        -o "Dir::Cache=$root/apt/cache"
    )

    # As root, apt would hand the downloads to its own unprivileged user, which cannot
    # write into these folders.
    if [ "$(id -u)" -eq 0 ]; then
        options+=(-o "APT::Sandbox::User=root")
    fi

    rm -rf "$root/apt/lists"/* "$root/src"/*
    mkdir -p "$root/apt/lists/partial"
    apt-get "${options[@]}" update > "$root/apt/update.log" 2>&1 || return 1
    (cd "$root/src" && apt-get "${options[@]}" source "${packages[@]}") > "$root/apt/source.log" 2>&1
}

release="http://deb.debian.org/debian bookworm"
updates="http://deb.debian.org/debian bookworm-updates"
security="http://deb.debian.org/debian-security bookworm-security"

if ! fetch_sources "$release" "$updates" "$security"; then
    echo "windows deps: security sources unavailable, using the release and its updates"
    fetch_sources "$release" "$updates" || {
        cat "$root/apt/update.log" "$root/apt/source.log" >&2
        exit 1
    }
fi

jobs="$(nproc)"
common=(
    -G Ninja
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DVELMORA_WINDOWS_DEPS_PREFIX="$prefix"
)

png_source="$(find "$root/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)"
cmake -S "$png_source" -B "$root/build-png" "${common[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF > "$root/build-png.log" 2>&1 \
    || { cat "$root/build-png.log" >&2; exit 1; }
cmake --build "$root/build-png" --parallel "$jobs" --target install >> "$root/build-png.log" 2>&1 \
    || { tail -n 50 "$root/build-png.log" >&2; exit 1; }

jpeg_source="$(find "$root/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)"
cmake -S "$jpeg_source" -B "$root/build-jpeg" "${common[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    > "$root/build-jpeg.log" 2>&1 || { cat "$root/build-jpeg.log" >&2; exit 1; }
cmake --build "$root/build-jpeg" --parallel "$jobs" --target install >> "$root/build-jpeg.log" 2>&1 \
    || { tail -n 50 "$root/build-jpeg.log" >&2; exit 1; }

# The framework reads libjpeg's internal declarations too (as Debian's libjpeg-dev ships
# them), so jpegint.h is installed beside the public headers.
cp "$jpeg_source/jpegint.h" "$prefix/include/"

# The framework includes <jpeglib.h> inside a namespace of its own after <windows.h>. The
# Windows jconfig.h then skips its `boolean` typedef, since rpcndr.h has declared one at
# global scope, and the header fails to compile. Both are unsigned char, so the typedef is
# made unconditional.
jconfig="$prefix/include/jconfig.h"
python3 - "$jconfig" << 'EOF'
import re, sys
path = sys.argv[1]
text = open(path).read()
patched, count = re.subn(r"#ifndef __RPCNDR_H__[^\n]*\n(typedef unsigned char boolean;)\n#endif\n",
                         r"\1\n", text)
if count != 1:
    sys.exit("windows deps: the boolean typedef in jconfig.h is not where it was expected")
open(path, "w").write(patched)
EOF

for package in "${packages[@]}"; do
    basename "$(find "$root/src" -maxdepth 1 -name "${package}_*.dsc" | head -n 1)" .dsc
done > "$stamp"

# Only the installed prefix is needed from here on.
rm -rf "$root/src" "$root/build-png" "$root/build-jpeg" "$root/apt/cache"
echo "windows deps: built $(paste -sd ' ' "$stamp") into $prefix"
