#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs a cross-built Windows program under wine on any Linux host.
#
# Hosts differ: some kernels run 64-bit user code only ("IA-32 emulation
# off"), where every i386 program fails with "Exec format error". Debian's
# /usr/bin/wine starts the 32-bit loader whenever wine32 is installed, so
# there it fails for x64 programs too. This script therefore picks the
# loader itself:
#  - x64 programs always run: through /usr/bin/wine where the host runs
#    32-bit code, otherwise through the 64-bit loader directly;
#  - x86 programs run where the host runs 32-bit code and wine32 is
#    installed; elsewhere the script says why on one line and exits 77,
#    which the Windows tests declare as "skipped" (SKIP_RETURN_CODE).
#
# Usage: cmake/wine_run.sh x64|x86 PROGRAM [ARG...]
#        cmake/wine_run.sh --can-run x64|x86   exit 0 if it can, else print why, exit 1
#        cmake/wine_run.sh --host-runs-i386    exit 0 if the kernel runs i386 programs
# WINEPREFIX is used as it is set; WINEDEBUG defaults to -all.
set -euo pipefail

readonly skipped=77
readonly loader32=/usr/lib/wine/wine
readonly loader64=/usr/lib/wine/wine64

# Whether the kernel runs i386 programs: a 93-byte static i386 program that
# only exits 0 is run. Needs no 32-bit package; ENOEXEC means no.
host_runs_i386() {
  local probe status=0
  probe=$(mktemp)
  # ELF header, one loadable segment at 0x08048000, then
  # xor ebx,ebx; mov eax,1; int 0x80 (exit 0).
  printf '%b' \
    '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
    '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00' \
    '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00' \
    '\x00\x00\x00\x00' \
    '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08' \
    '\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00' \
    '\x31\xdb\xb8\x01\x00\x00\x00\xcd\x80' >"$probe"
  chmod +x "$probe"
  "$probe" 2>/dev/null || status=$?
  rm -f "$probe"
  return "$status"
}

# Prints why `arch` programs cannot run here and returns 1, or returns 0.
can_run() {
  case $1 in
    x64)
      if [ ! -x "$loader64" ] && ! command -v wine >/dev/null; then
        echo "wine64 is not installed (Debian: wine64)"; return 1
      fi ;;
    x86)
      if ! host_runs_i386; then
        echo "this host runs no 32-bit code (IA-32 emulation off: i386 programs fail with 'Exec format error')"
        return 1
      fi
      if [ ! -x "$loader32" ]; then
        echo "wine32 is not installed (Debian: dpkg --add-architecture i386; apt-get install wine32:i386)"
        return 1
      fi ;;
    *) echo "unknown architecture '$1' (x64 or x86)"; return 1 ;;
  esac
}

if [ "${1-}" = --host-runs-i386 ]; then
  host_runs_i386
  exit
fi
if [ "${1-}" = --can-run ]; then
  [ $# -eq 2 ] || { echo "usage: $0 --can-run x64|x86" >&2; exit 2; }
  can_run "$2"
  exit
fi
[ $# -ge 2 ] || { echo "usage: $0 x64|x86 PROGRAM [ARG...]" >&2; exit 2; }
arch=$1
shift
if ! why=$(can_run "$arch"); then
  echo "skipped: $arch Windows program $(basename "$1") not run: $why" >&2
  exit "$skipped"
fi
export WINEDEBUG=${WINEDEBUG:--all}
if [ -x "$loader32" ] && host_runs_i386; then
  exec wine "$@"
fi
if [ -x "$loader64" ]; then
  export WINELOADER=$loader64
  exec "$loader64" "$@"
fi
exec wine "$@"
