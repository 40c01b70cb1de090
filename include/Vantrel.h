// SPDX-License-Identifier: Apache-2.0
// Vantrel: conversion of Chinese text between GBK (code page 936, with GB2312
// as its core), UTF-8 and UTF-16, and simplified/traditional mapping of GBK
// text in place.
//
// Buffers: every pointer names a buffer that the caller owns for the whole
// call. No function takes an output capacity and none checks its pointers or
// lengths: each comment below states the room the caller must provide and how
// far past a counted input the function may read. Input and output must not
// overlap, except for the in-place mapping functions.
//
// Encodings: "GBK text" is code page 936: a byte 0x00-0x7F is a character by
// itself, a byte 0x80-0xFF starts a two-byte character. "UTF-8" here means
// the library's own form: ASCII as one byte and every other character as the
// three-byte pattern 1110xxxx 10xxxxxx 10xxxxxx carrying one UTF-16 unit,
// also below U+0800 (U+00E9 is E0 83 A9). For Chinese characters this is
// standard UTF-8. UTF-16 units are little-endian in memory.
//
// Unrepresentable characters become '?' (0x3F). There are no best-fit
// look-alike substitutions.
//
// Thread safety: the library has no mutable state; every function may run on
// several threads at once on distinct buffers. No exception leaves any
// function and nothing is logged.
#ifndef VANTREL_H
#define VANTREL_H

// The library's version, the one place it is written (CMake reads it from
// here). The major version is the shared library's SONAME (libvantrel.so.1)
// and changes only with an incompatible change of the interface; the minor
// version grows with additions, the patch version with fixes.
#define VANTREL_VERSION_MAJOR 1
#define VANTREL_VERSION_MINOR 0
#define VANTREL_VERSION_PATCH 0

#if defined(_WIN32)
#if defined(VANTREL_BUILDING)
#define VANTREL_API __declspec(dllexport)
#else
#define VANTREL_API __declspec(dllimport)
#endif
#else
#define VANTREL_API __attribute__((visibility("default")))
#endif

// ---------------------------------------------------------------------------
// GBK text to UTF-8
// ---------------------------------------------------------------------------

// Converts `length` bytes of GBK text at `input` to terminated UTF-8 at
// `output` and returns the number of bytes written before the terminator.
// A zero byte inside the count is copied like any other byte.
// Output room: 3 * ceil(length / 2) + 2 bytes for length >= 1, 2 bytes for
// length <= 0. The first length + length / 4 + 2 bytes are cleared first.
// Reads: `length` bytes, plus one byte past the count when a character that
// starts with a byte of 0x80 or above begins at the last counted byte.
VANTREL_API int GB2312ToUTF_8(char* output, char* input, int length);

// Same conversion as GB2312ToUTF_8, same buffer rules; returns 0.
VANTREL_API int GBKToUTF_8(char* output, char* input, int length);

// ---------------------------------------------------------------------------
// UTF-8 to GBK text
// ---------------------------------------------------------------------------

// Converts `length` bytes of UTF-8 at `input` to terminated GBK text at
// `output`; returns 0. ASCII bytes are copied; every byte of 0x80 or above
// starts a three-byte sequence whose next two bytes are consumed with it.
// Output room: length + 2 bytes (length + 1 unless a sequence starts at the
// last counted byte); 1 byte for length <= 0.
// Reads: `length` bytes, plus up to two bytes past the count when a sequence
// starts within the last two counted bytes.
VANTREL_API int UTF_8ToGB2312(char* output, char* input, int length);

// Converts the terminated UTF-8 text `input` to terminated GBK text at
// `output`; returns 0. Note the argument order: input first.
// Output room: strlen(input) + 2 bytes. Nothing past the terminator need be
// readable and no byte after it is used: a sequence cut short by the
// terminator takes zero for its missing bytes. (Like strlen, the call may
// load the aligned 16-byte block that holds the terminator, which cannot
// fault.)
VANTREL_API int UTF_8ToGBK(char* input, char* output);

// ---------------------------------------------------------------------------
// GBK text to UTF-16
// ---------------------------------------------------------------------------

// Converts a text made only of two-byte characters: each of the
// n = length / 2 byte pairs at `input` becomes one UTF-16 unit at `output`
// (typed as bytes, little-endian). No terminator is written.
// Output room: 2 * n bytes. Reads: 2 * n bytes (an odd last byte is not
// read). A length below 2 reads and writes nothing. No limit on the length.
VANTREL_API void GB2312ToUnicode(char* output, char* input, int length);

// Identical to GB2312ToUnicode.
VANTREL_API void GBKToUnicode(char* output, char* input, int length);

// ---------------------------------------------------------------------------
// Single characters
// ---------------------------------------------------------------------------

// Decodes the two bytes at `input` as one code page 936 pair and writes
// exactly one unit to `*output`. A first byte below 0x80 gives that byte's
// own unit; 0x80 gives U+20AC; 0xFF gives U+F8F5; a lead byte with an invalid
// second byte gives U+003F. Reads exactly two bytes.
VANTREL_API void Gb2312ToUnicode(unsigned short* output, char* input);

// Encodes `unit` into code page 936 at `output` and returns 0. Writes two
// bytes for a double-byte character, else one byte (the second output byte
// is left untouched); a unit the code page cannot represent gives 0x3F.
VANTREL_API int UnicodeToGB2312(char* output, unsigned short unit);

// Writes the three-byte form of the unit at `*input` to `output` (exactly
// three bytes, for every unit 0x0000-0xFFFF). Output must not overlap input.
VANTREL_API void UnicodeToUTF_8(char* output, unsigned short* input);

// Decodes exactly three bytes at `input` as the three-byte form, ignoring
// the marker bits, and writes one unit to `*output`; returns 0.
VANTREL_API int UTF_8ToUnicode(unsigned short* output, char* input);

// ---------------------------------------------------------------------------
// Simplified and traditional characters, in place
// ---------------------------------------------------------------------------

// Rewrites the terminated GBK text `text` in place with traditional
// characters, each character on its own. Every character keeps its width, so
// the text keeps its length and terminator; nothing at or after the
// terminator is read or written. Returns 0: the mapping cannot fail (the
// legacy failure result -1 is never returned).
VANTREL_API int GB2312ToGBK(char* text);

// Rewrites the terminated GBK text `text` in place with simplified
// characters; as GB2312ToGBK otherwise. (The name is spelled 2321.)
VANTREL_API int GBKToGB2321(char* text);

// ---------------------------------------------------------------------------
// Sample items
// ---------------------------------------------------------------------------

// Returns 42.
VANTREL_API int fnVantrel(void);

// A sample variable; starts at 0 and the library never touches it.
extern VANTREL_API int nVantrel;

// A sample class with no state.
class CVantrel {
public:
    VANTREL_API CVantrel(void);
    VANTREL_API CVantrel& operator=(const CVantrel& other);
};

#endif  // VANTREL_H
