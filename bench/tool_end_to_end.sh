#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The `vantrel` tool end to end, file to file, beside iconv and uconv (ICU)
# on the same 50 MB text in each direction (GBK, and GB18030 on that text
# and on a 50 MB text rich in four-byte codes), timed by hyperfine in one run
# per direction; then the tool's peak resident memory (GNU time) on a tenth
# of the text and on the whole, to show that it stays flat.
# Usage: bench/tool_end_to_end.sh [--smoke]
#   --smoke  a 2 MB text and two runs each: shows that everything builds,
#            agrees and runs (no figures worth reading)
# Figures: the mean wall time of each command, and its processor time (user
# plus system), which other load on the machine disturbs less.
# Environment: BUILD_DIR (default build-bench), DATA_DIR (where the texts and
# outputs go; default BUILD_DIR/tool-data; /dev/shm/... leaves the disk out),
# BENCH_CPU (the CPU every command is pinned to; default the last allowed),
# SIZE_MB (default 50).
set -euo pipefail
cd "$(dirname "$0")/.."
smoke=0
[ "${1:-}" = --smoke ] && smoke=1

scripts/prereqs.sh cmake make g++ perl python3 hyperfine time icu-devtools fortunes-zh vim-runtime

build=${BUILD_DIR:-build-bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTREL_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target vantrel_cli >/dev/null
tool=$(cd "$build/cli" && pwd)/vantrel
data=${DATA_DIR:-$build/tool-data}
mkdir -p "$data"
data=$(cd "$data" && pwd)
cpu=${BENCH_CPU:-$(taskset -cp $$ | sed 's/.*[,-]//')}
size_mb=${SIZE_MB:-50}
runs=10
if [ $smoke -eq 1 ]; then
  size_mb=2
  runs=2
fi

# The text: all of fortunes-zh (prose with ASCII, and classical poems) without
# its terminal colour codes, made GBK by iconv (which drops the few
# characters GBK lacks, and then exits with 1), repeated to the size asked
# for and its tenth. Whole copies only, so that no character is cut.
seed=$data/seed.gbk
perl -pe 's/\e\[[0-9;]*m//g' /usr/share/games/fortunes/{chinese,tang300,song100} |
  { iconv -c -f UTF-8 -t CP936 || [ $? -eq 1 ]; } >"$seed"
repeat() {  # bytes output
  : >"$2"
  while [ "$(stat -c %s "$2")" -lt "$1" ]; do cat "$seed" >>"$2"; done
}
repeat $((size_mb * 1024 * 1024)) "$data/big.gbk"
repeat $((size_mb * 1024 * 1024 / 10)) "$data/small.gbk"
iconv -f CP936 -t UTF-8 "$data/big.gbk" >"$data/big.utf8"
iconv -f CP936 -t UTF-8 "$data/small.gbk" >"$data/small.utf8"
# GB18030: the same text in that form, and a text rich in four-byte codes:
# vim's Korean tutor (every Hangul syllable takes four bytes), repeated.
iconv -f UTF-8 -t GB18030 "$data/big.utf8" >"$data/big.gb18030"
cp /usr/share/vim/vim90/tutor/tutor.ko.utf-8 "$data/seed.ko.utf8"
: >"$data/four.utf8"
while [ "$(stat -c %s "$data/four.utf8")" -lt $((size_mb * 1024 * 1024)) ]; do
  cat "$data/seed.ko.utf8" >>"$data/four.utf8"
done
iconv -f UTF-8 -t GB18030 "$data/four.utf8" >"$data/four.gb18030"

# Everyone must write the same bytes.
"$tool" gbk-to-utf8 "$data/big.gbk" -o "$data/out.vantrel"
uconv -f CP936 -t UTF-8 "$data/big.gbk" -o "$data/out.uconv"
cmp "$data/out.vantrel" "$data/big.utf8"
cmp "$data/out.uconv" "$data/big.utf8"
"$tool" utf8-to-gbk "$data/big.utf8" -o "$data/out.vantrel"
uconv -f UTF-8 -t CP936 "$data/big.utf8" -o "$data/out.uconv"
cmp "$data/out.vantrel" "$data/big.gbk"
cmp "$data/out.uconv" "$data/big.gbk"
for text in big four; do
  "$tool" gb18030-to-utf8 "$data/$text.gb18030" -o "$data/out.vantrel"
  cmp "$data/out.vantrel" "$data/$text.utf8"
  "$tool" utf8-to-gb18030 "$data/$text.utf8" -o "$data/out.vantrel"
  cmp "$data/out.vantrel" "$data/$text.gb18030"
done

echo "== $(stat -c %s "$data/big.gbk") bytes of GBK, $(stat -c %s "$data/big.utf8") of UTF-8;" \
  "every command pinned to CPU $cpu; $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')"
pin="taskset -c $cpu"
time_direction() {  # label from to input
  local label=$1 from=$2 to=$3 input=$4 cmd
  case $from-$to in
    CP936-UTF-8) cmd=gbk-to-utf8 ;;
    UTF-8-CP936) cmd=utf8-to-gbk ;;
    GB18030-UTF-8) cmd=gb18030-to-utf8 ;;
    UTF-8-GB18030) cmd=utf8-to-gb18030 ;;
  esac
  hyperfine --shell=none --warmup 1 --runs $runs --style basic \
    --export-json "$data/$label.json" \
    -n vantrel "$pin $tool $cmd $input -o $data/out.vantrel" \
    -n iconv "$pin iconv -f $from -t $to $input -o $data/out.iconv" \
    -n uconv "$pin uconv -f $from -t $to $input -o $data/out.uconv" >/dev/null
  python3 - "$data/$label.json" "$label" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
def cpu(r):
    return r["user"] + r["system"]
ours = results["vantrel"]
wall = f"{sys.argv[2]:<26} wall: vantrel {ours['mean'] * 1000:6.1f} ms"
busy = f"{'':<26}  cpu: vantrel {cpu(ours) * 1000:6.1f} ms"
for peer in ("iconv", "uconv"):
    r = results[peer]
    wall += f" | {peer} {r['mean'] * 1000:6.1f} ms = {r['mean'] / ours['mean']:4.1f}x"
    busy += f" | {peer} {cpu(r) * 1000:6.1f} ms = {cpu(r) / cpu(ours):4.1f}x"
print(wall)
print(busy)
PY
}
time_direction "GBK -> UTF-8" CP936 UTF-8 "$data/big.gbk"
time_direction "UTF-8 -> GBK" UTF-8 CP936 "$data/big.utf8"
time_direction "GB18030 -> UTF-8" GB18030 UTF-8 "$data/big.gb18030"
time_direction "UTF-8 -> GB18030" UTF-8 GB18030 "$data/big.utf8"
time_direction "GB18030 -> UTF-8, Korean" GB18030 UTF-8 "$data/four.gb18030"
time_direction "UTF-8 -> GB18030, Korean" UTF-8 GB18030 "$data/four.utf8"

echo "== peak resident memory of the tool (GNU time), KB"
for cmd in gbk-to-utf8:gbk utf8-to-gbk:utf8; do
  sub=${cmd%%:*}
  ext=${cmd##*:}
  small=$(/usr/bin/time -f %M "$tool" "$sub" "$data/small.$ext" -o "$data/out.vantrel" 2>&1)
  big=$(/usr/bin/time -f %M "$tool" "$sub" "$data/big.$ext" -o "$data/out.vantrel" 2>&1)
  echo "$sub: $small on $(stat -c %s "$data/small.$ext") bytes, $big on $(stat -c %s "$data/big.$ext") bytes"
done
rm -f "$data"/out.*
