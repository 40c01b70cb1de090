#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The Windows builds: vantrel.dll for x64 and x86 cross-built with mingw-w64
# (presets windows-x64 and windows-x86), their tests run under wine (the test
# suite, the export table, the Microsoft-ABI client linked by lld-link, the
# differential check against the Linux build), then each build installed to
# a temporary prefix and used from there: a mingw program through the CMake
# package, and the Microsoft-ABI client through the installed vantrel.lib.
# Installs what it needs with apt-get (as root). Wine runs through
# cmake/wine_run.sh, with a prefix inside each build folder, no display and
# no debug output. Hosts differ: where the kernel runs no 32-bit code (IA-32
# emulation off), the x64 programs run through wine's 64-bit loader and the
# x86 build is still made, its exports and import library checked and the
# Microsoft-ABI client linked, but its programs are not run: one line says
# so. Only there is wine32 (and the i386 architecture) left uninstalled.
# Usage: scripts/ci_windows.sh [x64|x86]...   (default both)
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
wine_run=$PWD/cmake/wine_run.sh

packages=(cmake make g++ python3 googletest g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine wine64 clang lld llvm)
if "$wine_run" --host-runs-i386; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "wine32 needs the i386 architecture: sudo dpkg --add-architecture i386 && sudo apt-get update" >&2
      exit 1
    fi
    dpkg --add-architecture i386
    apt-get update -qq
  fi
  packages+=(wine32:i386)
fi
scripts/prereqs.sh "${packages[@]}"
echo "-- prerequisites: $((SECONDS - started)) s"
# Why this host cannot run x86 Windows programs; empty where it can.
x86_not_run=$("$wine_run" --can-run x86) || true

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

arches=("$@")
[ ${#arches[@]} -eq 0 ] && arches=(x64 x86)
for arch in "${arches[@]}"; do
  step=$SECONDS
  preset=windows-$arch
  build=build-$preset
  echo "== $preset: build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)" >"$work/build-$arch.log" 2>&1 ||
    { cat "$work/build-$arch.log"; exit 1; }
  not_run=""
  [ "$arch" = x86 ] && not_run=$x86_not_run
  if [ -n "$not_run" ]; then
    echo "== $preset: tests; its programs are reported as skipped, not run: $not_run"
  else
    echo "== $preset: tests under wine"
  fi
  ctest --preset "$preset" -j"$(nproc)"
  export WINEPREFIX=$PWD/$build/wine

  echo "== $preset: install, then use the installed files"
  prefix=$work/$preset
  cmake --install "$build" --prefix "$prefix" >/dev/null
  for file in bin/vantrel.dll lib/vantrel.lib lib/libvantrel.dll.a include/Vantrel.h \
      include/vantrel.hpp include/vantrel_c.h lib/cmake/Vantrel/VantrelConfig.cmake; do
    [ -f "$prefix/$file" ] || { echo "$preset: $file not installed" >&2; exit 1; }
  done
  # A mingw program through the CMake package (a cross build finds
  # packages inside its root paths only: Vantrel_DIR names it).
  toolchain=$PWD/cmake/mingw-w64-$([ "$arch" = x64 ] && echo x86_64 || echo i686).cmake
  cmake -S examples -B "$work/example-$arch" --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DVantrel_DIR="$prefix/lib/cmake/Vantrel" -DCMAKE_EXE_LINKER_FLAGS=-static >/dev/null
  cmake --build "$work/example-$arch" >/dev/null
  cp "$prefix/bin/vantrel.dll" "$work/example-$arch/"
  if [ -z "$not_run" ]; then
    "$wine_run" "$arch" "$work/example-$arch/hello_vantrel.exe" | tee "$work/example-$arch.out"
    grep -q "Round trip:  same bytes" "$work/example-$arch.out"
  fi
  # The Microsoft-ABI client, linked against the installed vantrel.lib.
  client=$work/client-$arch
  mkdir -p "$client"
  lld-link /nologo /subsystem:console /nodefaultlib /entry:vantrel_client_entry \
    /out:"$client/client.exe" "$build/tests/windows/msvc_client.obj" "$prefix/lib/vantrel.lib"
  cp "$prefix/bin/vantrel.dll" "$client/"
  if [ -z "$not_run" ]; then
    "$wine_run" "$arch" "$client/client.exe"
    echo "Microsoft-ABI client against the installed vantrel.lib: every check right"
  else
    echo "$preset: the example and the Microsoft-ABI client built and linked against the installed files, not run"
  fi
  wineserver -k 2>/dev/null || true
  unset WINEPREFIX
  echo "-- $preset: $((SECONDS - step)) s"
done
echo "-- Windows builds and tests: $((SECONDS - started)) s in all"
if [[ " ${arches[*]} " == *" x86 "* ]] && [ -n "$x86_not_run" ]; then
  echo "Skipped: the x86 Windows programs were built and checked but not run under wine: $x86_not_run"
fi
