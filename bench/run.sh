#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the benchmark (vantrel_bench: the library, iconv, ICU, encoding_rs,
# OpenCC and a plain table loop in one process, every contender of a case in
# the same rounds), prepares the texts from Debian's packages, runs it and
# prints a table of MB/s and ratios per case, each ratio with its spread over
# the rounds; then the processor variants' comparison.
# Usage: bench/run.sh [--smoke]
#   --smoke  a few seconds' run that shows everything builds, checks and runs
# Environment: BUILD_DIR (default build-bench), CARGO (default: cargo on the
# PATH or in ~/.cargo/bin, else Debian's, installed when missing), BENCH_CPU
# (the CPU the timing processes are pinned to; default the last allowed).
set -euo pipefail
cd "$(dirname "$0")/.."
smoke=0
[ "${1:-}" = --smoke ] && smoke=1

scripts/prereqs.sh cmake make g++ pkg-config python3 perl libbenchmark-dev libicu-dev \
  libopencc-dev opencc fortunes-zh vim-runtime gnupg manpages-zh librust-encoding-rs-dev
cargo=${CARGO:-$(command -v cargo || true)}
[ -z "$cargo" ] && [ -x "${HOME:-}/.cargo/bin/cargo" ] && cargo=$HOME/.cargo/bin/cargo
if [ -z "$cargo" ]; then
  scripts/prereqs.sh cargo
  cargo=/usr/bin/cargo
fi

build=${BUILD_DIR:-build-bench}
mkdir -p "$build"
build=$(cd "$build" && pwd)
data=$build/bench-data
mkdir -p "$data"

# The texts. Characters below U+0800 other than ASCII are dropped, so that
# standard UTF-8 is also the library's three-byte form; characters outside
# GBK are dropped by iconv -c (which then exits with 1).
to_gbk() { perl -CSD -pe 's/[\x{80}-\x{7FF}]//g' | { iconv -c -f UTF-8 -t CP936 || [ $? -eq 1 ]; }; }
prepare() {  # name source...
  local name=$1
  shift
  perl -pe 's/\e\[[0-9;]*m//g' "$@" | to_gbk >"$data/$name.gbk"
  iconv -f CP936 -t UTF-8 "$data/$name.gbk" >"$data/$name.utf8"
  opencc -c s2t.json -i "$data/$name.utf8" -o "$data/$name.s2t.utf8"
  to_gbk <"$data/$name.s2t.utf8" >"$data/$name.trad.gbk"
  iconv -f CP936 -t UTF-8 "$data/$name.trad.gbk" >"$data/$name.trad.utf8"
  opencc -c t2s.json -i "$data/$name.trad.utf8" -o "$data/$name.t2s.utf8"
}
fortunes=/usr/share/games/fortunes
prepare han "$fortunes/tang300.u8" "$fortunes/song100.u8"
prepare mixed /usr/share/vim/vim90/tutor/tutor.zh_cn.utf-8 /usr/share/gnupg/help.zh_CN.txt
# Whole files converted in one call: fortunes-zh's collection and the zh_CN
# manual pages, decompressed and read as they are (troff source: the text a
# user converting these files hands over, markup and all).
find /usr/share/man/zh_CN -name '*.gz' | LC_ALL=C sort | xargs zcat >"$data/man_zh_CN.txt"
prepare whole "$fortunes/chinese" "$data/man_zh_CN.txt"
# The standard UTF-8 cases keep U+0080-U+07FF (·, ×, é, Greek, Cyrillic).
prepare_standard() {  # name source...
  local name=$1
  shift
  perl -pe 's/\e\[[0-9;]*m//g' "$@" | { iconv -c -f UTF-8 -t CP936 || [ $? -eq 1 ]; } >"$data/$name.std.gbk"
  iconv -f CP936 -t UTF-8 "$data/$name.std.gbk" >"$data/$name.std.utf8"
}
prepare_standard han "$fortunes/tang300.u8" "$fortunes/song100.u8"
prepare_standard mixed /usr/share/vim/vim90/tutor/tutor.zh_cn.utf-8 /usr/share/gnupg/help.zh_CN.txt
prepare_standard whole "$fortunes/chinese" "$data/man_zh_CN.txt"
printf 'Hello, 世界! GBK 文本 ok' | to_gbk >"$data/short.gbk"   # 24 bytes
iconv -f CP936 -t UTF-8 "$data/short.gbk" >"$data/short.utf8"
cp "$data/short.gbk" "$data/short.std.gbk"
cp "$data/short.utf8" "$data/short.std.utf8"
# GB18030: the standard texts in GB18030, and `four`, a text of characters
# GBK lacks, each four bytes in GB18030: vim-runtime's Korean tutor (Hangul
# syllables) and Vietnamese one (Latin letters with two diacritics).
for name in han mixed whole short; do
  iconv -f UTF-8 -t GB18030 "$data/$name.std.utf8" >"$data/$name.gb18030"
done
tutor=/usr/share/vim/vim90/tutor
cat "$tutor/tutor.ko.utf-8" "$tutor/tutor.vi.utf-8" | iconv -f UTF-8 -t UTF-8 >"$data/four.std.utf8"
iconv -f UTF-8 -t GB18030 "$data/four.std.utf8" >"$data/four.gb18030"
# For the variants benchmark, `han_fresh` and `mixed_fresh`: the lines of
# `han` and `mixed` shuffled anew in each copy, to about 4 MB, so that no
# order repeats. The texts above are converted over and over, and a
# processor's branch predictor learns a character loop's branches on a
# text of 35 to 110 KB; it cannot on these, as on a text converted once.
fresh() {  # name suffix: the shuffled lines, the same order for each suffix
  perl -e 'srand(20261213); my @l = <STDIN>; my $out = "";
    while (length($out) < 4000000) {
      for (my $i = @l - 1; $i > 0; --$i) { my $j = int rand($i + 1); @l[$i, $j] = @l[$j, $i]; }
      $out .= join("", @l);
    }
    print $out;' <"$data/$1.$2" >"$data/$1_fresh.$2"
}
for name in han mixed; do
  fresh "$name" utf8
  fresh "$name" std.utf8
  iconv -f UTF-8 -t CP936 "$data/${name}_fresh.utf8" >"$data/${name}_fresh.gbk"
  iconv -f UTF-8 -t CP936 "$data/${name}_fresh.std.utf8" >"$data/${name}_fresh.std.gbk"
done

# A folder configured already (CI passes its test build, Release with
# warnings as errors) gains the benchmark and keeps the rest of its settings.
# encoding_rs is built by CMake with this cargo, into vantrel_bench.
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DVANTREL_BUILD_BENCH=ON -DVANTREL_CARGO="$cargo" >/dev/null
else
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTREL_WERROR=ON \
    -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCH=ON -DVANTREL_CARGO="$cargo" >/dev/null
fi
cmake --build "$build" -j2 --target vantrel_bench vantrel_variants_bench

if [ $smoke -eq 1 ]; then
  flags=(--quick)
  variant_flags=(--quick)
else
  flags=()
  variant_flags=()
fi
# The timing processes run pinned to one CPU, so that a run is not moved
# between the CPUs of a shared virtual machine, which can differ in speed
# (on the machine of bench/README.md, one of the two at times ran every
# contender half again slower than the other).
# BENCH_CPU picks the CPU; by default the last one this process may use.
pin=()
if command -v taskset >/dev/null; then
  cpu=${BENCH_CPU:-$(taskset -cp $$ | sed 's/.*: *//; s/.*[,-]//')}
  pin=(taskset -c "$cpu")
  echo "timing on CPU $cpu"
fi
# Google Benchmark's console shows each case's median and spread of every
# counter; ratios.py makes the table from the JSON.
"${pin[@]}" "$build/bench/vantrel_bench" --data="$data" "${flags[@]}" \
  --benchmark_out="$build/vantrel_bench.json" --benchmark_out_format=json \
  >"$build/vantrel_bench.txt"
echo "vantrel_bench: every counter's median and spread in $build/vantrel_bench.txt"
# Each instruction-set variant of a kernel against the plain one, on the
# texts and on short texts of every length from 1 to 64 bytes.
"${pin[@]}" "$build/bench/vantrel_variants_bench" --data="$data" "${variant_flags[@]}" \
  >"$build/vantrel_variants_bench.tsv"
python3 bench/ratios.py "$build/vantrel_bench.json"
python3 bench/variants.py "$build/vantrel_variants_bench.tsv"
