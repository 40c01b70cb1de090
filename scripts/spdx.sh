#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Every source file of the project names its licence in the first line of its
# first comment: "SPDX-License-Identifier: Apache-2.0", after the #! line of
# a script. Data files (the fuzz corpus, samples, lists), JSON and Markdown
# carry none.
#   scripts/spdx.sh --check [FILE...]   lists the source files without the
#                                       line; exits 1 if there are any
#   scripts/spdx.sh --fix [FILE...]     inserts the line where it is missing
# Without FILEs: every file git knows of (tracked, or new and not ignored).
# The generated tables get the line from their generator as well
# (tools/table_file.py), so the table check still passes after a fix.
set -euo pipefail
cd "$(dirname "$0")/.."
tag='SPDX-License-Identifier: Apache-2.0'

usage() {
  echo "usage: scripts/spdx.sh --check|--fix [FILE...]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
mode=$1
shift
case "$mode" in --check|--fix) ;; *) usage ;; esac

# The line-comment marker of a source file; nothing for a file that is not
# source.
comment_marker() {
  case "$1" in */corpus/*) return 0 ;; esac
  case "${1##*/}" in
    *.h.in|*.hpp.in|*.cpp.in) echo '//' ;;
    *.c|*.cc|*.cpp|*.cxx|*.h|*.hh|*.hpp|*.inc|*.rs|*.rc) echo '//' ;;
    CMakeLists.txt|*.cmake|*.in|*.sh|*.py|*.toml|*.ps1) echo '#' ;;
    *.def) echo ';' ;;
    *.*) ;;
    *) [ "$(head -c 2 "$1")" = '#!' ] && echo '#' ;;
  esac
  return 0
}

# Inserts "MARKER tag" as the first comment line: line 1, or after the #!
# line (and after a Python coding line that must stay among the first two).
insert_tag() {  # file, marker
  local file=$1 line="$2 $tag" after=0 eol=''
  if [ ! -s "$file" ]; then
    printf '%s\n' "$line" >"$file"
    return
  fi
  [ "$(head -c 2 "$file")" = '#!' ] && after=1
  if [ $after -eq 1 ] && sed -n 2p "$file" | grep -Eq '^#.*coding[:=]'; then
    after=2
  fi
  head -n 1 "$file" | grep -q $'\r$' && eol=$'\r'
  if [ $after -eq 0 ]; then
    sed -i "1i\\$line$eol" "$file"
  else
    sed -i "${after}a\\$line$eol" "$file"
  fi
}

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files --cached --others --exclude-standard | sort -u)
fi

missing=()
for file in "${files[@]}"; do
  [ -f "$file" ] || continue
  marker=$(comment_marker "$file")
  [ -n "$marker" ] || continue
  head -n 5 "$file" | grep -qF "$tag" && continue
  if [ "$mode" = --fix ]; then
    insert_tag "$file" "$marker"
    echo "added: $file"
  else
    missing+=("$file")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  printf '%s\n' "${missing[@]}"
  echo "${#missing[@]} source files lack the line '$tag' (scripts/spdx.sh --fix adds it)" >&2
  exit 1
fi
