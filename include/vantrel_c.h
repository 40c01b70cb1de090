/* SPDX-License-Identifier: Apache-2.0
 *
 * vantrel_c.h: the C interface of the Vantrel library. Conversion between
 * GBK (the library's code page 936) or GB18030 and standard UTF-8 or
 * UTF-16, with a counted replacement or a described error for every bad input, and
 * simplified <-> traditional Chinese mapping. Plain C (C99 or later, and
 * C++): every other language and every compiler reaches the library through
 * these functions; vantrel.hpp is C++ over them.
 *
 * Contents:
 *   - vantrel_coder_init, vantrel_coder_convert, vantrel_coder_reset,
 *     vantrel_coder_bad_input              streaming over caller-owned buffers
 *   - vantrel_convert                      a whole text in one call
 *   - vantrel_max_output_length            output room that always suffices
 *   - vantrel_describe                     a bad input in words
 *   - vantrel_map_gbk_in_place, vantrel_map_utf8,
 *     vantrel_map_utf8_max_output_length   simplified <-> traditional Chinese
 *   - vantrel_version, vantrel_version_string
 *
 * Memory: the caller owns every buffer and every state object (a
 * vantrel_coder is a plain struct, on the stack or anywhere). No function
 * allocates, keeps a pointer it was given, or writes outside the buffers and
 * lengths it was given. No function throws (in C++ terms) or logs.
 *
 * Threads: the library has no mutable state of its own. Any number of
 * threads may convert at once, each with its own vantrel_coder.
 *
 * Lengths and offsets count elements: bytes for GBK and UTF-8, 16-bit code
 * units (uint16_t, in the host's byte order: UTF-16LE in memory on x86 and
 * ARM) for UTF-16.
 *
 * Encodings and bad input: as vantrel.hpp's file comment describes them.
 * In short: GBK is code page 936 as the library's tables hold it (80 is
 * U+20AC, FF is U+F8F5, 23,940 two-byte characters); invalid GBK is a lead
 * byte 81-FE followed by a byte that is no trail byte, or by nothing at the
 * end, and that following byte is read again. UTF-8 is read as the Unicode
 * standard defines it, each maximal subpart of malformed input being one
 * bad input; UTF-16's bad input is an unpaired surrogate. A valid character
 * with no GBK form is unmappable. Under VANTREL_REPLACE, invalid or
 * malformed input becomes U+FFFD in Unicode output and '?' in GBK output,
 * and an unmappable character becomes '?'. A byte order mark at the very
 * start of UTF-8 or UTF-16 input is skipped.
 *
 * GB18030 is GB 18030-2022 as glibc's iconv maps it: every Unicode scalar
 * value has a form (one, two or four bytes), so nothing is unmappable, and
 * 2005 text stays readable: the 2005 four-byte codes of the characters 2022
 * moved to two-byte codes decode to those characters, and the Private Use
 * Area code points that held them in 2005 encode to the same two-byte codes.
 * Invalid GB18030 follows the WHATWG gb18030 decoder: 80 and FF; a lead
 * byte 81-FE followed by a byte that is neither a trail byte (40-7E, 80-FE)
 * nor 30-39 (the byte is read again when ASCII); a four-byte code cut short
 * by a byte out of its range (the bytes after the lead are read again) or by
 * the end; a four-byte code that maps to nothing (all four bytes). Under
 * VANTREL_REPLACE it becomes U+FFFD, and malformed UTF-8 or UTF-16 becomes
 * U+FFFD's GB18030 form 84 31 A4 37.
 *
 * Versions: within one major version (the shared library's SONAME,
 * libvantrel.so.1, vantrel.dll's interface) functions and enumeration values
 * are only added. The values, and the sizes and layouts of the structs
 * below, never change; README.md, "Versions and ABI", has the rules.
 */
#ifndef VANTREL_C_H
#define VANTREL_C_H

#include <stddef.h>
#include <stdint.h>

#ifndef VANTREL_C_API
#if defined(_WIN32)
#if defined(VANTREL_BUILDING)
#define VANTREL_C_API __declspec(dllexport)
#else
#define VANTREL_C_API __declspec(dllimport)
#endif
#else
#define VANTREL_C_API __attribute__((visibility("default")))
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------
 * Vocabulary
 * ------------------------------------------------------------------------ */

/* Which conversion a coder does. */
typedef enum vantrel_conversion {
    VANTREL_GBK_TO_UTF8 = 0,
    VANTREL_UTF8_TO_GBK = 1,
    VANTREL_GBK_TO_UTF16 = 2,
    VANTREL_UTF16_TO_GBK = 3,
    VANTREL_GB18030_TO_UTF8 = 4,
    VANTREL_UTF8_TO_GB18030 = 5,
    VANTREL_GB18030_TO_UTF16 = 6,
    VANTREL_UTF16_TO_GB18030 = 7
} vantrel_conversion;

/* What a conversion does with bad input: replace it and go on, or stop at
 * the first one and describe it. */
typedef enum vantrel_on_error { VANTREL_REPLACE = 0, VANTREL_FAIL = 1 } vantrel_on_error;

/* Why a call returned. */
typedef enum vantrel_status {
    /* The whole input is consumed (a character cut by its end may be kept
     * for the next call). With last set: the text is converted completely. */
    VANTREL_INPUT_EMPTY = 0,
    /* The next character (or mapped phrase) does not fit in the output.
     * Call again with the unread rest of the input and more room. */
    VANTREL_OUTPUT_FULL = 1,
    /* VANTREL_FAIL only: malformed input. `read` includes the bad sequence,
     * `written` ends before it. Calling again with the rest of the input
     * goes on after the bad sequence as if it were not there. */
    VANTREL_MALFORMED = 2,
    /* VANTREL_FAIL only: a valid character with no GBK form; as
     * VANTREL_MALFORMED otherwise. */
    VANTREL_UNMAPPABLE = 3
} vantrel_status;

/* What one call did. */
typedef struct vantrel_result {
    vantrel_status status;
    size_t read;     /* input elements consumed by this call */
    size_t written;  /* output elements written by this call */
    size_t replaced; /* bad inputs replaced by this call (VANTREL_REPLACE) */
} vantrel_result;

/* The encoding of a text, as vantrel_bad_input names its input's. */
typedef enum vantrel_encoding {
    VANTREL_ENCODING_GBK = 0,
    VANTREL_ENCODING_UTF8 = 1,
    VANTREL_ENCODING_UTF16 = 2,
    VANTREL_ENCODING_GB18030 = 3
} vantrel_encoding;

/* The bad input that stopped a conversion or a mapping under VANTREL_FAIL. */
typedef struct vantrel_bad_input {
    vantrel_status status;     /* VANTREL_MALFORMED or VANTREL_UNMAPPABLE */
    vantrel_encoding encoding; /* of the input */
    /* Position of the bad sequence's first element in the whole input
     * (bytes, or units for UTF-16 input), counted from the first chunk
     * (the skipped byte order mark included). */
    size_t offset;
    /* Elements of the bad sequence, the part that stands for one
     * replacement: 1 for invalid GBK and a lone surrogate; 1 to 4 for
     * invalid GB18030; 1 to 3 for a malformed UTF-8 subpart; the
     * character's length when unmappable. */
    size_t length;
    /* Unmappable: the character. Malformed UTF-16: the surrogate unit.
     * Otherwise 0. */
    uint32_t code_point;
    /* Byte input (GBK, GB18030, UTF-8): the bytes of the bad sequence,
     * followed by the byte that ended it when that byte is why it is bad
     * (81 20, E4 B8 41, 81 30 81 41); for bytes bad on their own (C0, 80,
     * F5) and sequences cut by the end of the input, only the sequence.
     * Unmappable characters: their bytes when they fit. UTF-16 input:
     * none. */
    unsigned char bytes[4];
    unsigned char byte_count;
    unsigned char reserved_[3];
} vantrel_bad_input;

/* ------------------------------------------------------------------------
 * Streaming
 * ------------------------------------------------------------------------
 * A coder converts one text given in chunks of any size, cut anywhere. Each
 * call of vantrel_coder_convert takes the next chunk and an output buffer
 * and says how much it read and wrote and why it stopped. A character cut
 * by the chunk's end is consumed and kept in the coder until the next call
 * completes it, so the output of any split of the input equals that of the
 * whole input in one call. Pass last = 1 with the final chunk (it may be
 * empty): a character still incomplete then is bad input. Once a call with
 * last = 1 has returned VANTREL_INPUT_EMPTY, the coder is ready for a new
 * text, as after vantrel_coder_reset.
 *
 * A call never writes part of a character: it stops with
 * VANTREL_OUTPUT_FULL when the next one does not fit. An output buffer of
 * vantrel_max_output_length(conversion, chunk length) elements always takes
 * a whole chunk. The whole output buffer may serve as scratch: elements
 * past `written` have unspecified values after a call. Input and output must
 * not overlap.
 */

/* The state of one conversion, owned by the caller. Its fields are the
 * library's: set it up with vantrel_coder_init and touch it only through
 * these functions. A coder may be copied with memcpy or assignment to save
 * a conversion's state. Its size (128 bytes) and alignment (that of
 * uint64_t) are part of the interface and never change; the library uses
 * part of it and keeps the rest for later versions. */
typedef struct vantrel_coder {
    uint64_t reserved_[16];
} vantrel_coder;

/* Sets up `coder` for a new text. Returns 0, or -1 (the coder then refuses
 * every conversion) for a conversion or mode this version does not know. */
VANTREL_C_API int vantrel_coder_init(vantrel_coder* coder, vantrel_conversion conversion,
                                     vantrel_on_error mode);

/* Converts input[0 .. input_length) into output[0 .. output_length), both
 * in elements of the conversion's encodings (uint16_t units for UTF-16);
 * `last` is nonzero with the final chunk. See "Streaming" above. A coder
 * whose vantrel_coder_init failed reads and writes nothing and returns
 * VANTREL_MALFORMED. */
VANTREL_C_API vantrel_result vantrel_coder_convert(vantrel_coder* coder, const void* input,
                                                   size_t input_length, void* output,
                                                   size_t output_length, int last);

/* Starts a new text with the same conversion and mode: forgets a kept
 * partial character, counts offsets from 0 again. */
VANTREL_C_API void vantrel_coder_reset(vantrel_coder* coder);

/* The bad input behind the last VANTREL_MALFORMED or VANTREL_UNMAPPABLE
 * of vantrel_coder_convert, copied into *bad. */
VANTREL_C_API void vantrel_coder_bad_input(const vantrel_coder* coder, vantrel_bad_input* bad);

/* Output elements that always take `input_length` input elements in one
 * call, a character kept from the previous call included (saturating at
 * SIZE_MAX); 0 for a conversion this version does not know.
 *   GBK to UTF-8:   3 per byte + 3      GBK to UTF-16: 1 per byte + 1
 *   UTF-8 to GBK:   1 per byte + 3      UTF-16 to GBK: 2 per unit + 1
 *   GB18030 to UTF-8: 3 per byte + 9    GB18030 to UTF-16: 1 per byte + 3
 *   UTF-8 to GB18030: 4 per byte + 4    UTF-16 to GB18030: 4 per unit + 4 */
VANTREL_C_API size_t vantrel_max_output_length(vantrel_conversion conversion,
                                               size_t input_length);

/* ------------------------------------------------------------------------
 * Whole texts
 * ------------------------------------------------------------------------ */

/* Converts the whole text input[0 .. input_length) into
 * output[0 .. output_length) in one call, as one vantrel_coder_convert with
 * last = 1 on a new coder would; the result is stored in *result. An
 * output of vantrel_max_output_length(conversion, input_length) elements
 * always suffices; with less, VANTREL_OUTPUT_FULL may be the status (then
 * start again with more room). Under VANTREL_FAIL, the first bad input is
 * stored in *bad when `bad` is not null. Returns 0, or -1 (touching
 * nothing) for a conversion or mode this version does not know. */
VANTREL_C_API int vantrel_convert(vantrel_conversion conversion, vantrel_on_error mode,
                                  const void* input, size_t input_length, void* output,
                                  size_t output_length, vantrel_result* result,
                                  vantrel_bad_input* bad);

/* ------------------------------------------------------------------------
 * Errors in words
 * ------------------------------------------------------------------------ */

/* Words a bad input as vantrel.hpp's encoding_error does, for example
 * "invalid GBK sequence 81 20 at byte 5", "invalid GB18030 sequence
 * 81 30 20 at byte 0", "malformed UTF-8 E4 B8 41 at byte 2", "U+1F600 has no GBK form (at byte 7)", "malformed UTF-16:
 * unpaired surrogate D83D at unit 0". Writes at most message_size bytes,
 * the terminating zero included (nothing when message_size is 0), and
 * returns the length of the whole message without the terminator, as
 * snprintf does: a result >= message_size means it was cut. A message is
 * never longer than VANTREL_MESSAGE_MAX bytes, terminator included. */
#define VANTREL_MESSAGE_MAX 96
VANTREL_C_API size_t vantrel_describe(const vantrel_bad_input* bad, char* message,
                                      size_t message_size);

/* ------------------------------------------------------------------------
 * Simplified and traditional Chinese
 * ------------------------------------------------------------------------
 * As vantrel.hpp's map_gbk_in_place and map_utf8 (its section "Simplified
 * and traditional Chinese" describes the mapping). By phrase the result is
 * OpenCC's for every character GBK holds; by character each character is
 * mapped on its own, as the legacy exports do. Text in chunks: with
 * more != 0, the functions stop before the characters whose result the
 * text after them could still change (fewer than VANTREL_MAP_MAX_KEPT_BYTES
 * bytes at the end) and say how far they got; give the rest again in front
 * of the next chunk. Any split of a text maps exactly as the whole text.
 */

typedef enum vantrel_script_mapping {
    VANTREL_S2T = 0, /* simplified to traditional */
    VANTREL_T2S = 1  /* traditional to simplified */
} vantrel_script_mapping;

typedef enum vantrel_map_unit {
    VANTREL_BY_PHRASE = 0,   /* OpenCC's result */
    VANTREL_BY_CHARACTER = 1 /* the legacy exports' result */
} vantrel_map_unit;

/* The most bytes that a call with more != 0 keeps back at its chunk's end. */
#define VANTREL_MAP_MAX_KEPT_BYTES 64

/* Maps text[0 .. length), GBK, in place; each character keeps its length.
 * Returns the number of leading bytes mapped: `length` when more is 0;
 * with more != 0 the bytes from there on are untouched and belong in front
 * of the next chunk. Never fails; GBK input is not validated. Returns 0,
 * touching nothing, for an unknown mapping or unit. */
VANTREL_C_API size_t vantrel_map_gbk_in_place(vantrel_script_mapping mapping,
                                              vantrel_map_unit unit, char* text, size_t length,
                                              int more);

/* Maps standard UTF-8 input[0 .. input_length) into
 * output[0 .. output_length). `position` is the number of bytes of the text
 * mapped by earlier calls (the sum of their `read`), so that the offset of a
 * bad input counts from the start of the whole text.
 *   VANTREL_INPUT_EMPTY: `read` bytes are mapped: all of them with more = 0;
 *     with more != 0 the rest belongs in front of the next chunk.
 *   VANTREL_OUTPUT_FULL: `read` bytes are mapped into `written` bytes; call
 *     again with the rest (with more room when `read` is 0). An output of
 *     vantrel_map_utf8_max_output_length(input_length) bytes always takes
 *     the whole input; with at least that for VANTREL_MAP_MAX_KEPT_BYTES + 4
 *     bytes, every call maps something.
 *   VANTREL_MALFORMED (VANTREL_FAIL only): malformed UTF-8, described in
 *     *bad when `bad` is not null; `read` includes it, `written` covers the
 *     text before it.
 * Malformed UTF-8 becomes U+FFFD under VANTREL_REPLACE. Characters that GBK
 * does not hold pass through unchanged; a byte order mark is kept. The
 * status is VANTREL_MALFORMED with nothing read or written for an unknown
 * mapping, unit or mode. */
VANTREL_C_API vantrel_result vantrel_map_utf8(vantrel_script_mapping mapping,
                                              vantrel_map_unit unit, vantrel_on_error mode,
                                              size_t position, const char* input,
                                              size_t input_length, char* output,
                                              size_t output_length, int more,
                                              vantrel_bad_input* bad);

/* Output bytes that always take `input_length` bytes of UTF-8 input in one
 * call of vantrel_map_utf8: 3 per byte (a malformed byte becomes the three
 * bytes of U+FFFD), saturating. */
VANTREL_C_API size_t vantrel_map_utf8_max_output_length(size_t input_length);

/* ------------------------------------------------------------------------
 * Version
 * ------------------------------------------------------------------------ */

/* The version of the library that runs (not of this header), as
 * major * 1000000 + minor * 1000 + patch: 1.2.3 is 1002003. */
VANTREL_C_API uint32_t vantrel_version(void);

/* The same as text, "1.2.3"; a static string. */
VANTREL_C_API const char* vantrel_version_string(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VANTREL_C_H */
