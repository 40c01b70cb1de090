// SPDX-License-Identifier: Apache-2.0
//! encoding_rs's GBK and GB18030 conversions as C functions for
//! vantrel_bench (declared in bench/encoding_rs_peer.h). Each call converts
//! one whole text with a fresh decoder or encoder and `last = true`, without
//! replacement, as a caller converting independent texts would: it returns
//! the output length (bytes, or UTF-16 units), or SIZE_MAX when the input is
//! malformed or unmappable or the output does not fit.

use encoding_rs::{DecoderResult, Encoding, EncoderResult, GB18030, GBK};
use std::slice;

const FAILED: usize = usize::MAX;

/// The caller's buffer as a slice; a null pointer is an empty one.
unsafe fn input<'a, T>(p: *const T, n: usize) -> &'a [T] {
    if n == 0 {
        &[]
    } else {
        slice::from_raw_parts(p, n)
    }
}

unsafe fn output<'a, T>(p: *mut T, n: usize) -> &'a mut [T] {
    if n == 0 {
        &mut []
    } else {
        slice::from_raw_parts_mut(p, n)
    }
}

fn decoded(result: DecoderResult, written: usize) -> usize {
    match result {
        DecoderResult::InputEmpty => written,
        _ => FAILED,
    }
}

fn encoded(result: EncoderResult, written: usize) -> usize {
    match result {
        EncoderResult::InputEmpty => written,
        _ => FAILED,
    }
}

fn to_utf8(encoding: &'static Encoding, input: &[u8], out: &mut [u8]) -> usize {
    let mut decoder = encoding.new_decoder_without_bom_handling();
    let (result, _, written) = decoder.decode_to_utf8_without_replacement(input, out, true);
    decoded(result, written)
}

fn to_utf16(encoding: &'static Encoding, input: &[u8], out: &mut [u16]) -> usize {
    let mut decoder = encoding.new_decoder_without_bom_handling();
    let (result, _, written) = decoder.decode_to_utf16_without_replacement(input, out, true);
    decoded(result, written)
}

// The encoder takes &str: the caller checks the text once with
// encoding_rs_peer_is_utf8, outside the timing, which favours encoding_rs.
fn from_utf8(encoding: &'static Encoding, input: &str, out: &mut [u8]) -> usize {
    let mut encoder = encoding.new_encoder();
    let (result, _, written) = encoder.encode_from_utf8_without_replacement(input, out, true);
    encoded(result, written)
}

fn from_utf16(encoding: &'static Encoding, input: &[u16], out: &mut [u8]) -> usize {
    let mut encoder = encoding.new_encoder();
    let (result, _, written) = encoder.encode_from_utf16_without_replacement(input, out, true);
    encoded(result, written)
}

/// Whether n bytes at p are UTF-8, as the encoders from UTF-8 require.
#[no_mangle]
pub unsafe extern "C" fn encoding_rs_peer_is_utf8(p: *const u8, n: usize) -> bool {
    std::str::from_utf8(input(p, n)).is_ok()
}

#[no_mangle]
pub unsafe extern "C" fn encoding_rs_peer_gbk_to_utf8(
    out: *mut u8,
    room: usize,
    p: *const u8,
    n: usize,
) -> usize {
    to_utf8(GBK, input(p, n), output(out, room))
}

#[no_mangle]
pub unsafe extern "C" fn encoding_rs_peer_gb18030_to_utf8(
    out: *mut u8,
    room: usize,
    p: *const u8,
    n: usize,
) -> usize {
    to_utf8(GB18030, input(p, n), output(out, room))
}

/// `room` and the result count UTF-16 units.
#[no_mangle]
pub unsafe extern "C" fn encoding_rs_peer_gbk_to_utf16(
    out: *mut u16,
    room: usize,
    p: *const u8,
    n: usize,
) -> usize {
    to_utf16(GBK, input(p, n), output(out, room))
}

/// `room` and the result count UTF-16 units.
#[no_mangle]
pub unsafe extern "C" fn encoding_rs_peer_gb18030_to_utf16(
    out: *mut u16,
    room: usize,
    p: *const u8,
    n: usize,
) -> usize {
    to_utf16(GB18030, input(p, n), output(out, room))
}

/// The n bytes at p must be UTF-8 (encoding_rs_peer_is_utf8).
#[no_mangle]
pub unsafe extern "C" fn encoding_rs_peer_utf8_to_gbk(
    out: *mut u8,
    room: usize,
    p: *const u8,
    n: usize,
) -> usize {
    from_utf8(GBK, std::str::from_utf8_unchecked(input(p, n)), output(out, room))
}

/// The n bytes at p must be UTF-8 (encoding_rs_peer_is_utf8).
#[no_mangle]
pub unsafe extern "C" fn encoding_rs_peer_utf8_to_gb18030(
    out: *mut u8,
    room: usize,
    p: *const u8,
    n: usize,
) -> usize {
    from_utf8(GB18030, std::str::from_utf8_unchecked(input(p, n)), output(out, room))
}

/// n counts UTF-16 units.
#[no_mangle]
pub unsafe extern "C" fn encoding_rs_peer_utf16_to_gbk(
    out: *mut u8,
    room: usize,
    p: *const u16,
    n: usize,
) -> usize {
    from_utf16(GBK, input(p, n), output(out, room))
}
