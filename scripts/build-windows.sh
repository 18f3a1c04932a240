#!/usr/bin/env bash
# Builds Tapestrel for 64-bit Windows on Debian: tapestrel.exe, a zip that runs wherever it is unpacked, and an
# installer made with NSIS.
#   build-windows.sh [BUILD_DIR]          (default build/windows)
# Debian ships no Qt for mingw, so the first run builds Qt's base module (and libjpeg-turbo) from Debian's own source
# packages with Debian's mingw-w64 and keeps the result under ${XDG_CACHE_HOME:-~/.cache}/tapestrel/, keyed by the
# source version and the options it was built with; later runs reuse it. TAPESTREL_WINDOWS_JOBS sets the parallel
# jobs for that build (default 2).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(realpath -m "${1:-$root/build/windows}")
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tapestrel
jobs=${TAPESTREL_WINDOWS_JOBS:-2}
triplet=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake

"$here/install-deps.sh" windows-build

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# apt-get source needs a deb-src entry for the archive the system's packages come from: the one apt's own sources
# name for this release, never a host of our choosing.
ensure_source_archive() {
    apt-get source --print-uris qt6-base >/dev/null 2>&1 && return
    local entry
    entry=$("$here/windows/source-archive.sh") || exit 1
    echo "Adding the source archive $(sed -n 's/^URIs: //p' <<<"$entry") to apt's sources"
    printf '%s\n' "$entry" | "${sudo[@]}" tee /etc/apt/sources.list.d/tapestrel-sources.sources >/dev/null
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 -o Acquire::Retries=3 -qq update
}

minutes() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }

# Qt's version must match the host tools (moc, rcc, uic) it is built with, which are Debian's own.
qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools)
jpeg_version=$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo-dev 2>/dev/null ||
               apt-cache show --no-all-versions libjpeg62-turbo-dev | sed -n 's/^Version: //p')
compiler_version=$($triplet-g++-posix -dumpfullversion)

qt_options=(-release -shared -xplatform win32-g++ -device-option CROSS_COMPILE=$triplet- -qt-host-path /usr
    -nomake examples -nomake tests -no-opengl -no-dbus -no-openssl -qt-freetype -no-zstd -no-icu -qt-zlib
    -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-doubleconversion -no-feature-sql -no-feature-printsupport
    -no-feature-concurrent -no-feature-xml -no-feature-vulkan -no-feature-androiddeployqt -no-schannel
    -no-feature-tuiotouch
    # Turning off direct2d itself breaks the link of the Windows platform plugin in 6.4.2; 1.1 is enough.
    -no-feature-direct2d1_1)

# Debian's source leaves out Qt's copy of the Wacom tablet headers, which the Windows platform plugin includes.
# Wine's headers declare the same interface; a wrapper supplies what they expect to be defined before them.
add_wintab_headers() {
    local src=$1 work=$2
    [ -f "$src/src/3rdparty/wintab/wintab.h" ] && return
    (cd "$work" && apt-get download -qq libwine-dev >/dev/null && dpkg-deb -x libwine-dev_*.deb wine-dev)
    local wine_wintab wine_pktdef
    wine_wintab=$(find "$work/wine-dev" -name wintab.h | head -n1)
    wine_pktdef=$(find "$work/wine-dev" -name pktdef.h | head -n1)
    mkdir -p "$src/src/3rdparty/wintab"
    cp "$wine_wintab" "$src/src/3rdparty/wintab/wine_wintab.h"
    cp "$wine_pktdef" "$src/src/3rdparty/wintab/pktdef.h"
    cat >"$src/src/3rdparty/wintab/wintab.h" <<'EOF'
#pragma once
#include <windows.h>
#include <_mingw_dxhelper.h>
#ifndef API
#define API WINAPI
#endif
#include "wine_wintab.h"
EOF
}

key=$( { echo "$qt_version $compiler_version ${qt_options[*]}"; cat "$toolchain"; declare -f add_wintab_headers; } |
       sha256sum | cut -c1-12)
qt_prefix=$cache/qt-${qt_version%%+*}-$key
if [ -f "$qt_prefix/.complete" ]; then
    echo "Qt $qt_version for Windows: cache used ($qt_prefix, built in $(minutes "$(cat "$qt_prefix/.complete")"))"
else
    echo "Qt $qt_version for Windows: not in the cache, building it into $qt_prefix (about 25 min on 2 idle cores, niced)"
    ensure_source_archive
    work=$cache/work/qt-$key
    mkdir -p "$work"
    if [ ! -d "$work/source" ]; then
        rm -rf "$work/fetch" && mkdir -p "$work/fetch"
        (cd "$work/fetch" && apt-get source -qq "qt6-base=$qt_version" >"$work/fetch.log" 2>&1) ||
            { cat "$work/fetch.log"; exit 1; }
        mv "$(find "$work/fetch" -mindepth 1 -maxdepth 1 -type d | head -n1)" "$work/source"
        rm -rf "$work/fetch"
    fi
    add_wintab_headers "$work/source" "$work"
    started=$(date +%s)
    mkdir -p "$work/build"
    (
        cd "$work/build"
        # The cache is built from scratch on purpose: its time is the figure a fresh machine sees.
        unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
        [ -f build.ninja ] || "$work/source/configure" -prefix "$qt_prefix" "${qt_options[@]}" -- -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
            >"$work/configure.log" 2>&1 || { tail -n 40 "$work/configure.log"; exit 1; }
        nice -n 10 cmake --build . --parallel "$jobs" >"$work/build.log" 2>&1 ||
            { grep -v -E '^\[[0-9]+/[0-9]+\]' "$work/build.log" | tail -n 60; exit 1; }
        cmake --install . >"$work/install.log" 2>&1 || { tail -n 20 "$work/install.log"; exit 1; }
    )
    elapsed=$(($(date +%s) - started))
    echo "$elapsed" >"$qt_prefix/.complete"
    rm -rf "$work"
    echo "Qt $qt_version for Windows: built in $(minutes "$elapsed")"
fi

# libjpeg-turbo decodes JPEG pictures on every system; a static library keeps it out of the package's DLLs.
jpeg_key=$( { echo "$jpeg_version $compiler_version"; cat "$toolchain"; } | sha256sum | cut -c1-12)
jpeg_upstream=${jpeg_version#*:}
jpeg_prefix=$cache/libjpeg-turbo-${jpeg_upstream%%-*}-$jpeg_key
if [ -f "$jpeg_prefix/.complete" ]; then
    echo "libjpeg-turbo $jpeg_version for Windows: cache used"
else
    ensure_source_archive
    work=$cache/work/libjpeg-turbo-$jpeg_key
    rm -rf "$work" && mkdir -p "$work"
    started=$(date +%s)
    (cd "$work" && apt-get source -qq "libjpeg-turbo=$jpeg_version" >"$work/fetch.log" 2>&1) ||
        { cat "$work/fetch.log"; exit 1; }
    src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)
    (
        unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
        cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$jpeg_prefix" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
            -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF >"$work/configure.log" 2>&1 || { tail -n 40 "$work/configure.log"; exit 1; }
        nice -n 10 cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 ||
            { grep -v -E '^\[[0-9]+/[0-9]+\]' "$work/build.log" | tail -n 40; exit 1; }
        cmake --install "$work/build" >/dev/null
    )
    elapsed=$(($(date +%s) - started))
    echo "$elapsed" >"$jpeg_prefix/.complete"
    rm -rf "$work"
    echo "libjpeg-turbo $jpeg_version for Windows: built in $(minutes "$elapsed")"
fi




# Tapestrel itself. The tests built for Windows run under Wine (TAPESTREL_WINDOWS_TESTS=ON; scripts/test.sh asks).
version=$(sed -n 's/^project(Tapestrel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
mkdir -p "$build"
# Libraries found in another Qt or libjpeg-turbo build stay in CMake's cache: start afresh when those changed.
if [ -f "$build/CMakeCache.txt" ] &&
   ! grep -qxF "TAPESTREL_WINDOWS_PREFIXES:UNINITIALIZED=$qt_prefix;$jpeg_prefix" "$build/CMakeCache.txt"; then
    rm -f "$build/CMakeCache.txt"
fi
started=$(date +%s)
if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DTAPESTREL_WINDOWS_PREFIXES="$qt_prefix;$jpeg_prefix" -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DTAPESTREL_BUILD_BENCH=OFF \
        -DTAPESTREL_BUILD_TESTS="${TAPESTREL_WINDOWS_TESTS:-OFF}" >"$build/configure.log" 2>&1; then
    cat "$build/configure.log"; exit 1
fi
if ! nice -n 10 cmake --build "$build" --parallel "$jobs" >"$build/build.log" 2>&1; then
    grep -v -E '^\[[0-9]+/[0-9]+\]' "$build/build.log"; exit 1
fi
grep -E 'warning:' "$build/build.log" || true
echo "tapestrel.exe: built in $(minutes $(($(date +%s) - started)))"

# The package folder: the program with every DLL it loads that Windows does not ship, found the way the loader
# does (the import tables, followed through each DLL found), and the plugins Qt loads by name.
stage=$build/package/Tapestrel-$version
rm -rf "$build/package" && mkdir -p "$stage"
cp "$build/src/tapestrel.exe" "$stage/"
for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qjpeg.dll imageformats/qgif.dll; do
    mkdir -p "$stage/$(dirname "$plugin")"
    cp "$qt_prefix/plugins/$plugin" "$stage/$plugin"
done
dll_folders=("$qt_prefix/bin" "$(dirname "$($triplet-g++-posix -print-libgcc-file-name)")" /usr/$triplet/lib)
pending=("$stage"/tapestrel.exe "$stage"/*/*.dll)
while [ ${#pending[@]} -gt 0 ]; do
    file=${pending[0]}; pending=("${pending[@]:1}")
    for dll in $($triplet-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
        [ -e "$stage/$dll" ] && continue
        for folder in "${dll_folders[@]}"; do
            if [ -f "$folder/$dll" ]; then
                cp "$folder/$dll" "$stage/$dll"; pending+=("$stage/$dll"); break
            fi
        done
    done
done
find "$stage" -name '*.dll' -o -name '*.exe' | xargs $triplet-strip --strip-unneeded
# The user's readme, not the developers': plain text with Windows line ends, which every editor there shows.
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$root/scripts/windows/README.txt" >"$stage/README.txt"

zip=$build/Tapestrel-$version-win64.zip
rm -f "$zip"
(cd "$build/package" && zip -qr -9 "$zip" "Tapestrel-$version")

# The installer lists each file it installs, so that the uninstaller removes those and nothing else.
{
    find "$stage" -mindepth 1 -type d -printf '%P\n' | sort | while read -r dir; do
        printf 'CreateDirectory "$INSTDIR\\%s"\n' "${dir//\//\\}"
    done
    find "$stage" -type f -printf '%P\n' | sort | while read -r file; do
        printf 'File "/oname=%s" "%s"\n' "${file//\//\\}" "$stage/$file"
    done
} >"$build/package/install-files.nsh"
{
    find "$stage" -type f -printf '%P\n' | sort | while read -r file; do
        printf '!insertmacro REMOVE_FILE "%s"\n' "${file//\//\\}"
    done
    find "$stage" -mindepth 1 -type d -printf '%P\n' | sort -r | while read -r dir; do
        printf 'RMDir "$INSTDIR\\%s"\n' "${dir//\//\\}"
    done
} >"$build/package/uninstall-files.nsh"
setup=$build/Tapestrel-$version-setup.exe
makensis -V2 -DVERSION="$version" -DMAKER="$(sed -n 's/^TAPESTREL_MAKER_NAME:STRING=//p' "$build/CMakeCache.txt")" \
    -DFILES="$build/package" -DOUTFILE="$setup" -DICON="$build/assets/rendered/tapestrel.ico" \
    "$root/scripts/windows/installer.nsi" >"$build/package/makensis.log" 2>&1 || { cat "$build/package/makensis.log"; exit 1; }

echo "Windows package: $zip ($(du -k "$zip" | cut -f1) kB)"
echo "Windows installer: $setup ($(du -k "$setup" | cut -f1) kB)"
