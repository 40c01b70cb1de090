// SPDX-License-Identifier: Apache-2.0
//! Times encoding_rs's GBK conversions on the texts that bench/run.sh
//! prepares, the same texts and cases as vantrel_bench, and prints one line
//! per benchmark: name, input bytes per second, nanoseconds per call
//! (tab-separated). Times are the thread's CPU time, as Google Benchmark
//! counts them, so that other work on a shared machine does not count. Each output is checked once before it is timed; a wrong
//! one is printed as "error" and not timed.
//!
//! Usage: encoding_rs_bench --data=DIR [--min-time=SECONDS]
//!        [--repetitions=N] [--quick]

use encoding_rs::{DecoderResult, EncoderResult, GBK};

#[repr(C)]
struct Timespec {
    tv_sec: i64,
    tv_nsec: i64,
}

extern "C" {
    fn clock_gettime(clock: i32, ts: *mut Timespec) -> i32;
}

const CLOCK_THREAD_CPUTIME_ID: i32 = 3;

/// CPU seconds used by this thread so far.
fn cpu_seconds() -> f64 {
    let mut ts = Timespec { tv_sec: 0, tv_nsec: 0 };
    // Cannot fail for this clock on Linux.
    unsafe { clock_gettime(CLOCK_THREAD_CPUTIME_ID, &mut ts) };
    ts.tv_sec as f64 + ts.tv_nsec as f64 * 1e-9
}

struct Options {
    data: String,
    min_time: f64,
    repetitions: usize,
    quick: bool,
}

fn parse_options() -> Options {
    let mut o = Options { data: String::new(), min_time: 0.5, repetitions: 1, quick: false };
    for arg in std::env::args().skip(1) {
        if let Some(v) = arg.strip_prefix("--data=") {
            o.data = v.to_string();
        } else if let Some(v) = arg.strip_prefix("--min-time=") {
            o.min_time = v.parse().expect("--min-time");
        } else if let Some(v) = arg.strip_prefix("--repetitions=") {
            o.repetitions = v.parse().expect("--repetitions");
        } else if arg == "--quick" {
            o.quick = true;
        } else {
            eprintln!("usage: encoding_rs_bench --data=DIR [--min-time=S] [--repetitions=N] [--quick]");
            std::process::exit(2);
        }
    }
    if o.data.is_empty() {
        eprintln!("encoding_rs_bench: --data=DIR is required");
        std::process::exit(2);
    }
    o
}

fn read(dir: &str, file: &str) -> Vec<u8> {
    let path = format!("{}/{}", dir, file);
    std::fs::read(&path).unwrap_or_else(|e| panic!("cannot read {}: {}", path, e))
}

fn gbk_to_utf8(input: &[u8], out: &mut [u8]) -> usize {
    let mut decoder = GBK.new_decoder_without_bom_handling();
    let (result, _, written) = decoder.decode_to_utf8_without_replacement(input, out, true);
    match result {
        DecoderResult::InputEmpty => written,
        _ => usize::MAX,
    }
}

fn gbk_to_utf16(input: &[u8], out: &mut [u16]) -> usize {
    let mut decoder = GBK.new_decoder_without_bom_handling();
    let (result, _, written) = decoder.decode_to_utf16_without_replacement(input, out, true);
    match result {
        DecoderResult::InputEmpty => written,
        _ => usize::MAX,
    }
}

fn utf16_to_gbk(input: &[u16], out: &mut [u8]) -> usize {
    let mut encoder = GBK.new_encoder();
    let (result, _, written) = encoder.encode_from_utf16_without_replacement(input, out, true);
    match result {
        EncoderResult::InputEmpty => written,
        _ => usize::MAX,
    }
}

// The encoder takes &str: the text is checked to be UTF-8 once, outside the
// timing, which favours encoding_rs over the other contenders.
fn utf8_to_gbk(input: &str, out: &mut [u8]) -> usize {
    let mut encoder = GBK.new_encoder();
    let (result, _, written) = encoder.encode_from_utf8_without_replacement(input, out, true);
    match result {
        EncoderResult::InputEmpty => written,
        _ => usize::MAX,
    }
}

/// Runs `call` for at least `min_time` seconds (or `fixed` times) per
/// repetition and prints the median repetition.
fn time(name: &str, bytes: usize, o: &Options, fixed: Option<u64>, mut call: impl FnMut() -> usize) {
    let mut sink = 0usize;
    let mut per_call: Vec<f64> = Vec::new();
    for _ in 0..o.repetitions {
        let mut iterations: u64 = 1;
        loop {
            let n = fixed.unwrap_or(iterations);
            let start = cpu_seconds();
            for _ in 0..n {
                sink = sink.wrapping_add(call());
            }
            let elapsed = cpu_seconds() - start;
            if fixed.is_some() || elapsed >= o.min_time {
                per_call.push(elapsed / n as f64);
                break;
            }
            // Aim a little past the minimum time, as Google Benchmark does.
            let factor = if elapsed > 0.0 { (o.min_time * 1.4 / elapsed).min(10.0) } else { 10.0 };
            iterations = ((n as f64 * factor).ceil() as u64).max(n + 1);
        }
    }
    per_call.sort_by(|a, b| a.partial_cmp(b).unwrap());
    let median = per_call[per_call.len() / 2];
    println!("{}\t{:.0}\t{:.2}", name, bytes as f64 / median, median * 1e9);
    if sink == 1 {
        eprintln!();
    }
}

fn wrong(name: &str) {
    println!("{}\terror\terror", name);
    eprintln!("{}: wrong output", name);
}

fn strip_ascii(gbk: &[u8]) -> Vec<u8> {
    let mut out = Vec::new();
    let mut i = 0;
    while i < gbk.len() {
        if gbk[i] < 0x80 {
            i += 1;
        } else {
            out.extend_from_slice(&gbk[i..(i + 2).min(gbk.len())]);
            i += 2;
        }
    }
    out
}

fn main() {
    let o = parse_options();
    // The standard UTF-8 cases: texts that keep U+0080-U+07FF.
    for text in ["han", "mixed", "whole"].iter() {
        let gbk = read(&o.data, &format!("{}.std.gbk", text));
        let utf8 = read(&o.data, &format!("{}.std.utf8", text));
        let utf8_str = std::str::from_utf8(&utf8).expect("UTF-8 text");

        let name = format!("standard_gbk_to_utf8/{}/encoding_rs", text);
        let mut out = vec![0u8; gbk.len() * 3 + 16];
        let n = gbk_to_utf8(&gbk, &mut out);
        if n != usize::MAX && out[..n] == utf8[..] {
            time(&name, gbk.len(), &o, None, || gbk_to_utf8(&gbk, &mut out));
        } else {
            wrong(&name);
        }

        let name = format!("standard_utf8_to_gbk/{}/encoding_rs", text);
        let mut out = vec![0u8; utf8.len() + 16];
        let n = utf8_to_gbk(utf8_str, &mut out);
        if n != usize::MAX && out[..n] == gbk[..] {
            time(&name, utf8.len(), &o, None, || utf8_to_gbk(utf8_str, &mut out));
        } else {
            wrong(&name);
        }

        // UTF-16; rates count input bytes (two a unit for UTF-16), as
        // vantrel_bench does.
        let utf16: Vec<u16> = utf8_str.encode_utf16().collect();
        let name = format!("standard_gbk_to_utf16/{}/encoding_rs", text);
        let mut out16 = vec![0u16; gbk.len() + 16];
        let n = gbk_to_utf16(&gbk, &mut out16);
        if n != usize::MAX && out16[..n] == utf16[..] {
            time(&name, gbk.len(), &o, None, || gbk_to_utf16(&gbk, &mut out16));
        } else {
            wrong(&name);
        }

        let name = format!("standard_utf16_to_gbk/{}/encoding_rs", text);
        let mut out = vec![0u8; utf16.len() * 2 + 16];
        let n = utf16_to_gbk(&utf16, &mut out);
        if n != usize::MAX && out[..n] == gbk[..] {
            time(&name, utf16.len() * 2, &o, None, || utf16_to_gbk(&utf16, &mut out));
        } else {
            wrong(&name);
        }
    }
    for text in ["han", "mixed", "whole", "short"].iter() {
        let gbk = read(&o.data, &format!("{}.gbk", text));
        let utf8 = read(&o.data, &format!("{}.utf8", text));
        let utf8_str = std::str::from_utf8(&utf8).expect("UTF-8 text");
        let fixed = if *text == "short" && !o.quick { Some(1_000_000) } else { None };

        let name = format!("gbk_to_utf8/{}/encoding_rs", text);
        let mut out = vec![0u8; gbk.len() * 3 + 16];
        let n = gbk_to_utf8(&gbk, &mut out);
        if n != usize::MAX && out[..n] == utf8[..] {
            time(&name, gbk.len(), &o, fixed, || gbk_to_utf8(&gbk, &mut out));
        } else {
            wrong(&name);
        }

        let name = format!("utf8_to_gbk/{}/encoding_rs", text);
        let mut out = vec![0u8; utf8.len() + 16];
        let n = utf8_to_gbk(utf8_str, &mut out);
        if n != usize::MAX && out[..n] == gbk[..] {
            time(&name, utf8.len(), &o, fixed, || utf8_to_gbk(utf8_str, &mut out));
        } else {
            wrong(&name);
        }

        if *text == "short" {
            continue;
        }
        let name = format!("gbk_to_utf16/{}/encoding_rs", text);
        let pairs = strip_ascii(&gbk);
        let expected: Vec<u16> = utf8_str.chars().filter(|c| !c.is_ascii()).collect::<String>().encode_utf16().collect();
        let mut out = vec![0u16; pairs.len() + 16];
        let n = gbk_to_utf16(&pairs, &mut out);
        if n != usize::MAX && out[..n] == expected[..] {
            time(&name, pairs.len(), &o, fixed, || gbk_to_utf16(&pairs, &mut out));
        } else {
            wrong(&name);
        }
    }
}
