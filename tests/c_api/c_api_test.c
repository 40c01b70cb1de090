/* SPDX-License-Identifier: Apache-2.0
 *
 * The C interface (vantrel_c.h) from a C99 program. The rows are those of
 * tests/modern_cases_test.cpp, as C data: each runs through vantrel_convert
 * under both policies, then through a coder with the input cut at every
 * point (one cut, and a cut after every element), into output buffers of
 * every room from one character to the whole output, checking that nothing
 * is written past the room. Then the mapping functions, the words of
 * vantrel_describe, the refused conversions and the version.
 *
 * Exits 0 when every check holds; otherwise prints each failed check.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vantrel_c.h"

/* Counts every CHECK that fails, in every test; main prints the count and exits with 1 when it is
   not 0. */
static int failures = 0;

/* Each failure is counted, but only the first 50 are printed, each with its file, its line, the
   label and the condition as written. The do-while (0) wrapper makes the macro one statement, so
   it can follow an if without braces. */
#define CHECK(cond, what)                                                                  \
    do {                                                                                   \
        if (!(cond)) {                                                                     \
            ++failures;                                                                    \
            if (failures <= 50) printf("%s:%d: %s: %s\n", __FILE__, __LINE__, what, #cond); \
        }                                                                                  \
    } while (0)

/* A byte string and its length. */
#define B(s) (const void*)(s), sizeof(s) - 1
/* A UTF-16 string of units and its length in units. */
#define U16(...) \
    (const void*)(const uint16_t[]){__VA_ARGS__}, sizeof((const uint16_t[]){__VA_ARGS__}) / 2

/* The largest size_t, which no offset within a row's short input can reach, so a row can use it to
   say that it converts under VANTREL_FAIL without an error. */
#define NO_ERROR ((size_t)-1)

/* One row: input; output under VANTREL_REPLACE (bytes, or UTF-8 that the
 * test decodes for UTF-16 output) and the count of replacements; under
 * VANTREL_FAIL the offset of the first bad input (NO_ERROR: converts), its
 * status, and what the error shows ("81 20" or "U+1F600"). */
typedef struct row {
    /* The row's label, which CHECK prints when one of the row's checks fails. */
    const char* what;
    const void* input;
    size_t input_length;
    /* For the GBK rows this is UTF-8 even when the conversion writes UTF-16: expected_output
       decodes it into units for VANTREL_GBK_TO_UTF16. */
    const char* output;
    size_t output_length;
    /* The number of substitutions under VANTREL_REPLACE. The stream runs expect this same count
       whatever the cuts and rooms. */
    size_t replaced;
    /* Counted in input elements (bytes, or UTF-16 units), from the start of the text. */
    size_t fail_offset;
    /* For a row that converts, this is OK, which is the status a finished run reports. */
    vantrel_status fail_status;
    /* Compared with the text that shown() builds; a leading "U+" selects the code point form. */
    const char* shown;
} row;

/* Short names, so that each row fits its table. OK is the status of a run that read all of its
   input. */
#define OK VANTREL_INPUT_EMPTY
#define MAL VANTREL_MALFORMED
#define UNM VANTREL_UNMAPPABLE

/* GBK input (to UTF-8, and to UTF-16 after decoding the UTF-8). */
static const row gbk_rows[] = {
    {"ascii with zero", B("a\0b"), B("a\0b"), 0, NO_ERROR, OK, ""},
    {"first pair", B("\x81\x40"), B("\xE4\xB8\x82"), 0, NO_ERROR, OK, ""},
    {"trail 7E", B("\x81\x7E"), B("\xE4\xBA\x8A"), 0, NO_ERROR, OK, ""},
    {"trail 80", B("\x81\x80"), B("\xE4\xBA\x90"), 0, NO_ERROR, OK, ""},
    {"trail FE", B("\x81\xFE"), B("\xE4\xBE\xA2"), 0, NO_ERROR, OK, ""},
    {"lead FE", B("\xFE\x40"), B("\xEF\xA8\x8C"), 0, NO_ERROR, OK, ""},
    {"last pair", B("\xFE\xFE"), B("\xEE\x93\x85"), 0, NO_ERROR, OK, ""},
    {"lead byte as trail", B("\x81\x81\x40"), B("\xE4\xBA\x96@"), 0, NO_ERROR, OK, ""},
    {"two-byte UTF-8 middle dot", B("\xC1\xD0\xB7\xF2\xA1\xA4\xCD\xD0"),
     B("\xE5\x88\x97\xE5\xA4\xAB\xC2\xB7\xE6\x89\x98"), 0, NO_ERROR, OK, ""},
    {"e acute", B("caf\xA8\xA6"), B("caf\xC3\xA9"), 0, NO_ERROR, OK, ""},
    {"80 is the euro sign", B("\x80"), B("\xE2\x82\xAC"), 0, NO_ERROR, OK, ""},
    {"FF is U+F8F5", B("\xFF"), B("\xEF\xA3\xB5"), 0, NO_ERROR, OK, ""},
    {"trail 30 not swallowed", B("\x81\x30"), B("\xEF\xBF\xBD" "0"), 1, 0, MAL, "81 30"},
    {"trail 3F", B("a\x81\x3F"), B("a\xEF\xBF\xBD?"), 1, 1, MAL, "81 3F"},
    {"trail 7F", B("\x81\x7F"), B("\xEF\xBF\xBD\x7F"), 1, 0, MAL, "81 7F"},
    {"trail FF", B("\x81\xFF"), B("\xEF\xBF\xBD\xEF\xA3\xB5"), 1, 0, MAL, "81 FF"},
    {"trail 00", B("\xFE\0"), B("\xEF\xBF\xBD\0"), 1, 0, MAL, "FE 00"},
    {"space after lead", B("\xD6\xD0\x81 x"), B("\xE4\xB8\xAD\xEF\xBF\xBD x"), 1, 2, MAL, "81 20"},
    {"lead at the end", B("ab\xD6"), B("ab\xEF\xBF\xBD"), 1, 2, MAL, "D6"},
    {"lead, bad trail, lead at end", B("\x81\x0A\xFE"), B("\xEF\xBF\xBD\n\xEF\xBF\xBD"), 2, 0, MAL,
     "81 0A"},
};

/* UTF-8 to GBK. */
static const row utf8_rows[] = {
    {"ascii", B("Hello"), B("Hello"), 0, NO_ERROR, OK, ""},
    {"byte order mark skipped", B("\xEF\xBB\xBF" "A"), B("A"), 0, NO_ERROR, OK, ""},
    {"only a byte order mark", B("\xEF\xBB\xBF"), B(""), 0, NO_ERROR, OK, ""},
    {"second byte order mark kept", B("\xEF\xBB\xBF\xEF\xBB\xBF"), B("?"), 1, 3, UNM, "U+FEFF"},
    {"U+FEFF inside", B("A\xEF\xBB\xBF"), B("A?"), 1, 1, UNM, "U+FEFF"},
    {"cut byte order mark at the end", B("\xEF\xBB"), B("?"), 1, 0, MAL, "EF BB"},
    {"C2 80 unmappable", B("\xC2\x80"), B("?"), 1, 0, UNM, "U+0080"},
    {"middle dot", B("\xC2\xB7"), B("\xA1\xA4"), 0, NO_ERROR, OK, ""},
    {"e acute", B("\xC3\xA9"), B("\xA8\xA6"), 0, NO_ERROR, OK, ""},
    {"DF BF unmappable", B("\xDF\xBF"), B("?"), 1, 0, UNM, "U+07FF"},
    {"C2 then ASCII", B("\xC2\x41"), B("?A"), 1, 0, MAL, "C2 41"},
    {"C2 at the end", B("x\xC2"), B("x?"), 1, 1, MAL, "C2"},
    {"C0 80 overlong", B("\xC0\x80"), B("??"), 2, 0, MAL, "C0"},
    {"C1 BF overlong", B("\xC1\xBF"), B("??"), 2, 0, MAL, "C1"},
    {"E0 80 80 overlong", B("\xE0\x80\x80"), B("???"), 3, 0, MAL, "E0 80"},
    {"E0 9F BF overlong", B("\xE0\x9F\xBF"), B("???"), 3, 0, MAL, "E0 9F"},
    {"E0 A0 80 smallest", B("\xE0\xA0\x80"), B("?"), 1, 0, UNM, "U+0800"},
    {"zhong", B("\xE4\xB8\xAD"), B("\xD6\xD0"), 0, NO_ERROR, OK, ""},
    {"euro sign", B("\xE2\x82\xAC"), B("\x80"), 0, NO_ERROR, OK, ""},
    {"U+F8F5", B("\xEF\xA3\xB5"), B("\xFF"), 0, NO_ERROR, OK, ""},
    {"E4 B8 then ASCII", B("\xE4\xB8" "A"), B("?A"), 1, 0, MAL, "E4 B8 41"},
    {"E4 then ASCII", B("\xE4" "AB"), B("?AB"), 1, 0, MAL, "E4 41"},
    {"E4 B8 at the end", B("\xE4\xB8"), B("?"), 1, 0, MAL, "E4 B8"},
    {"ED 9F BF last before surrogates", B("\xED\x9F\xBF"), B("?"), 1, 0, UNM, "U+D7FF"},
    {"ED A0 80 surrogate", B("\xED\xA0\x80"), B("???"), 3, 0, MAL, "ED A0"},
    {"ED BF BF surrogate", B("\xED\xBF\xBF"), B("???"), 3, 0, MAL, "ED BF"},
    {"EF BF BF", B("\xEF\xBF\xBF"), B("?"), 1, 0, UNM, "U+FFFF"},
    {"F0 8F BF BF overlong", B("\xF0\x8F\xBF\xBF"), B("????"), 4, 0, MAL, "F0 8F"},
    {"F0 90 80 80 smallest", B("\xF0\x90\x80\x80"), B("?"), 1, 0, UNM, "U+10000"},
    {"emoji is one character", B("a\xF0\x9F\x98\x80" "b"), B("a?b"), 1, 1, UNM, "U+1F600"},
    {"F0 9F 98 then ASCII", B("\xF0\x9F\x98" "A"), B("?A"), 1, 0, MAL, "F0 9F 98 41"},
    {"F0 9F 98 at the end", B("\xF0\x9F\x98"), B("?"), 1, 0, MAL, "F0 9F 98"},
    {"F4 8F BF BF largest", B("\xF4\x8F\xBF\xBF"), B("?"), 1, 0, UNM, "U+10FFFF"},
    {"F4 90 80 80 too large", B("\xF4\x90\x80\x80"), B("????"), 4, 0, MAL, "F4 90"},
    {"F5 lead", B("\xF5\x80"), B("??"), 2, 0, MAL, "F5"},
    {"FF byte", B("a\xFF"), B("a?"), 1, 1, MAL, "FF"},
    {"continuation 80 alone", B("\x80" "a"), B("?a"), 1, 0, MAL, "80"},
    {"continuation 9F alone", B("\x9F"), B("?"), 1, 0, MAL, "9F"},
    {"continuation A0 alone", B("\xA0"), B("?"), 1, 0, MAL, "A0"},
    {"continuation BF alone", B("\xBF"), B("?"), 1, 0, MAL, "BF"},
    {"C0 as a continuation", B("\xE4\xC0"), B("??"), 2, 0, MAL, "E4 C0"},
    {"three-byte form of ASCII", B("\xE0\x81\x81"), B("???"), 3, 0, MAL, "E0 81"},
};

/* UTF-16 to GBK. */
static const row utf16_rows[] = {
    {"ascii", U16('H', 'i'), B("Hi"), 0, NO_ERROR, OK, ""},
    {"byte order mark skipped", U16(0xFEFF, 'A'), B("A"), 0, NO_ERROR, OK, ""},
    {"U+FEFF inside", U16('A', 0xFEFF), B("A?"), 1, 1, UNM, "U+FEFF"},
    {"zhong, euro, U+F8F5", U16(0x4E2D, 0x20AC, 0xF8F5), B("\xD6\xD0\x80\xFF"), 0, NO_ERROR, OK, ""},
    {"pair is one character", U16('a', 0xD83D, 0xDE00, 'b'), B("a?b"), 1, 1, UNM, "U+1F600"},
    {"high surrogate alone", U16(0xD83D, 'x'), B("?x"), 1, 0, MAL, "U+D83D"},
    {"high surrogate at the end", U16('x', 0xDBFF), B("x?"), 1, 1, MAL, "U+DBFF"},
    {"low surrogate alone", U16(0xDC00, 'x'), B("?x"), 1, 0, MAL, "U+DC00"},
    {"two highs then a low", U16(0xD83D, 0xD83D, 0xDE00), B("??"), 2, 0, MAL, "U+D83D"},
    {"unmappable BMP", U16(0x0080), B("?"), 1, 0, UNM, "U+0080"},
};

/* ------------------------------------------------------------------------
 * Helpers
 * ------------------------------------------------------------------------ */

/* Decodes valid UTF-8 (BMP only, as every row's output is) into units. */
static size_t utf8_to_units(const char* s, size_t n, uint16_t* out) {
    /* Decodes without checking. A lead byte below 0xE0 is taken as two bytes and any higher one as
       three, so only the BMP text these rows hold comes out right. */
    const unsigned char* p = (const unsigned char*)s;
    size_t i = 0, k = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            out[k++] = p[i];
            i += 1;
        } else if (p[i] < 0xE0) {
            /* Two bytes give five bits and six bits: for "\xC3\xA9", (0x03 << 6) | 0x29 = 0xE9. */
            out[k++] = (uint16_t)(((p[i] & 0x1F) << 6) | (p[i + 1] & 0x3F));
            i += 2;
        } else {
            /* Three bytes give 4 + 6 + 6 bits: for "\xE4\xB8\xAD", 0x4000 | 0xE00 | 0x2D = 0x4E2D,
               the unit that the UTF-16 "zhong" row gives. */
            out[k++] = (uint16_t)(((p[i] & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
            i += 3;
        }
    }
    /* The count of units written, which is the expected output length in elements. */
    return k;
}

/* What a bad input shows: its bytes as "81 20", or "U+1F600" when the row
 * names a code point. */
static void shown(const vantrel_bad_input* bad, int code_point, char* text) {
    unsigned k;
    text[0] = '\0';
    /* The row's expected text picks the form, so a code-point error is printed as U+ followed by
       at least four hex digits: U+1F600 keeps all five. */
    if (code_point) {
        sprintf(text, "U+%04X", (unsigned)bad->code_point);
        return;
    }
    /* Prints at most four bytes, spaced: bytes 0x81 and 0x20 give "81 20". The first byte has no
       leading space. */
    for (k = 0; k < bad->byte_count && k < 4; ++k) {
        sprintf(text + strlen(text), k ? " %02X" : "%02X", bad->bytes[k]);
    }
}

/* The size of one element of a conversion's input and output. */
static size_t input_size(vantrel_conversion c) { return c == VANTREL_UTF16_TO_GBK ? 2 : 1; }
/* Only VANTREL_UTF16_TO_GBK reads two-byte elements, and only VANTREL_GBK_TO_UTF16 writes them.
   Rooms, counts and offsets are in elements, and these sizes turn them into bytes. */
static size_t output_size(vantrel_conversion c) { return c == VANTREL_GBK_TO_UTF16 ? 2 : 1; }

/* Bytes past the room that are filled with 0xA5 before each call and must still hold it
   afterwards, so that any write past the room shows. */
#define GUARD 8
/* Bounds both the buffers and the output gathered over a run. MAX_OUT * 2 bytes hold 64 UTF-16
   units. */
#define MAX_OUT 64 /* elements: more than any row's output needs */

typedef struct run {
    /* The output of every call of one run, joined in order, for comparison with the row's whole
       output. */
    unsigned char output[MAX_OUT * 2];
    size_t written; /* elements */
    size_t replaced;
    /* VANTREL_INPUT_EMPTY after a run that read all its chunks; otherwise the status of the call
       that stopped it. */
    vantrel_status status;
    /* Filled from the coder only when a call stops on a bad input; otherwise left zeroed by the
       memset. */
    vantrel_bad_input bad;
} run;

/* A coder over `r`'s input cut at the given points (sorted, within the
 * input), writing into buffers of `room` elements followed by guard bytes
 * that must stay untouched; stops at the first bad input under
 * VANTREL_FAIL. */
static void stream(vantrel_coder* coder, const row* r, vantrel_conversion conv,
                   const size_t* cuts, size_t cut_count, size_t room, run* out) {
    /* start and done count elements; in + done * isz turns them into a byte pointer. */
    const unsigned char* in = (const unsigned char*)r->input;
    const size_t isz = input_size(conv), osz = output_size(conv);
    size_t start = 0, k;
    /* Clears the output, the counts and the bad input, so that a run reusing `out` starts from
       nothing. */
    memset(out, 0, sizeof *out);
    out->status = VANTREL_INPUT_EMPTY;
    /* cut_count cuts give cut_count + 1 chunks. Only the last chunk, which ends at input_length,
       is passed with last set, so a sequence cut at an earlier chunk's end has to wait in the
       coder. */
    for (k = 0; k <= cut_count; ++k) {
        const size_t stop = k < cut_count ? cuts[k] : r->input_length;
        const int last = k == cut_count;
        size_t done = start;
        int guard;
        /* Bounds the calls per chunk at 10000, so a coder that makes no progress ends the loop;
           the CHECK after the loop reports it. */
        for (guard = 0; guard < 10000; ++guard) {
            unsigned char buffer[MAX_OUT * 2 + GUARD];
            vantrel_result res;
            size_t g;
            /* A room of vantrel_max_output_length takes the whole rest. */
            const int enough = room >= vantrel_max_output_length(conv, stop - done);
            /* Refilled before every call, so the guard check sees only what this call wrote. */
            memset(buffer, 0xA5, sizeof buffer);
            res = vantrel_coder_convert(coder, in + done * isz, stop - done, buffer, room, last);
            /* When the room is at least the maximum for the rest of the chunk, the coder must not
               stop with VANTREL_OUTPUT_FULL. */
            CHECK(!enough || res.status != VANTREL_OUTPUT_FULL, r->what);
            /* The room is in elements, so the guard starts at room * osz: with UTF-16 output and a
               room of 3, bytes 6 to 13 are checked. */
            for (g = room * osz; g < room * osz + GUARD; ++g) {
                CHECK(buffer[g] == 0xA5, r->what);
            }
            CHECK(res.written <= room, r->what);
            CHECK(res.read <= stop - done, r->what);
            CHECK(out->written + res.written <= MAX_OUT, r->what);
            /* Returns before the memcpy, so that gathered output never overruns out->output. */
            if (out->written + res.written > MAX_OUT) return;
            memcpy(out->output + out->written * osz, buffer, res.written * osz);
            out->written += res.written;
            out->replaced += res.replaced;
            /* The input counts as read even when the coder only keeps it, waiting for the rest of
               a cut sequence. */
            done += res.read;
            if (res.status == VANTREL_INPUT_EMPTY) {
                /* VANTREL_INPUT_EMPTY means that the chunk was read to its end, kept bytes
                   included, so done has to equal stop. */
                CHECK(done == stop, r->what);
                break;
            }
            /* VANTREL_OUTPUT_FULL loops again with the same room. Any other status is a bad input
               under VANTREL_FAIL: the run records it and ends, and the later chunks are never
               given. */
            if (res.status != VANTREL_OUTPUT_FULL) {
                out->status = res.status;
                vantrel_coder_bad_input(coder, &out->bad);
                return;
            }
        }
        CHECK(guard < 10000, r->what);
        /* The next chunk starts at this cut. */
        start = stop;
    }
}

/* The expected output of a row for a conversion, in elements. */
static size_t expected_output(const row* r, vantrel_conversion conv, unsigned char* out) {
    /* The UTF-16 expected output comes from decoding the row's UTF-8 into host-order units, two
       bytes each. */
    if (conv == VANTREL_GBK_TO_UTF16) {
        uint16_t units[MAX_OUT];
        const size_t n = utf8_to_units(r->output, r->output_length, units);
        memcpy(out, units, n * 2);
        return n;
    }
    memcpy(out, r->output, r->output_length);
    return r->output_length;
}

static void check_fail_run(const row* r, vantrel_conversion conv, const run* f,
                           const unsigned char* expected, size_t expected_length) {
    const size_t osz = output_size(conv);
    /* A row that converts must give under VANTREL_FAIL exactly what it gives under
       VANTREL_REPLACE, and read all of its input. */
    if (r->fail_offset == NO_ERROR) {
        CHECK(f->status == VANTREL_INPUT_EMPTY, r->what);
        CHECK(f->written == expected_length, r->what);
        CHECK(memcmp(f->output, expected, f->written * osz) == 0, r->what);
        return;
    }
    {
        char text[32];
        /* A leading "U+" in the row's text picks the code point form of the bad input; otherwise
           it is shown as bytes. */
        shown(&f->bad, strncmp(r->shown, "U+", 2) == 0, text);
        CHECK(f->status == r->fail_status, r->what);
        CHECK(f->bad.status == r->fail_status, r->what);
        CHECK(f->bad.offset == r->fail_offset, r->what);
        CHECK(strcmp(text, r->shown) == 0, r->what);
        /* The encoding reported is that of the input side: UTF-8 or UTF-16 when converting to GBK,
           GBK otherwise. */
        CHECK(f->bad.encoding == (conv == VANTREL_UTF8_TO_GBK    ? VANTREL_ENCODING_UTF8
                                  : conv == VANTREL_UTF16_TO_GBK ? VANTREL_ENCODING_UTF16
                                                                 : VANTREL_ENCODING_GBK),
              r->what);
        /* The output stops exactly where VANTREL_REPLACE first substitutes. */
        CHECK(f->written <= expected_length, r->what);
        /* Under VANTREL_FAIL the output may be shorter than the replaced one, but it must match
           the replaced one's start. */
        CHECK(memcmp(f->output, expected, f->written * osz) == 0, r->what);
    }
}

static void check_row(const row* r, vantrel_conversion conv) {
    const size_t osz = output_size(conv);
    unsigned char expected[MAX_OUT * 2];
    const size_t expected_length = expected_output(r, conv, expected);
    /* The largest output of the whole input. It is the room for the whole-text calls and the
       largest room that the stream runs try. */
    const size_t full = vantrel_max_output_length(conv, r->input_length);
    size_t cuts[64];
    size_t split, room, k;
    int mode;

    /* Whole text, both policies. */
    for (mode = 0; mode < 2; ++mode) {
        unsigned char out[MAX_OUT * 2];
        vantrel_result res;
        vantrel_bad_input bad;
        /* The whole-text output has to fit in `out`, or the call below could write past it. */
        CHECK(full <= MAX_OUT, r->what);
        /* The loop takes the policies as the values 0 and 1 of vantrel_on_error, and then compares
           mode with VANTREL_REPLACE. */
        CHECK(vantrel_convert(conv, (vantrel_on_error)mode, r->input, r->input_length, out, full,
                              &res, &bad) == 0,
              r->what);
        CHECK(res.read <= r->input_length, r->what);
        /* Under VANTREL_REPLACE, and under VANTREL_FAIL for a row with no error, the whole input
           is read and the output is the row's. */
        if (mode == VANTREL_REPLACE || r->fail_offset == NO_ERROR) {
            CHECK(res.status == VANTREL_INPUT_EMPTY, r->what);
            CHECK(res.read == r->input_length, r->what);
            CHECK(res.written == expected_length, r->what);
            CHECK(memcmp(out, expected, expected_length * osz) == 0, r->what);
            CHECK(res.replaced == (mode == VANTREL_REPLACE ? r->replaced : 0), r->what);
        } else {
            CHECK(res.status == r->fail_status, r->what);
            CHECK(bad.offset == r->fail_offset, r->what);
            CHECK(res.replaced == 0, r->what);
        }
    }

    /* Streaming: no cut (split 0), one cut at every point (1 .. n + 1),
     * a cut after every element (n + 2); every room from one character
     * (4 bytes of UTF-8 output, 2 units, 2 GBK bytes... taken as the
     * smallest that holds any one character) up to the whole. */
    for (split = 0; split <= r->input_length + 2; ++split) {
        size_t count = 0;
        if (split >= 1 && split <= r->input_length + 1) {
            cuts[count++] = split - 1;
        } else if (split == r->input_length + 2) {
            /* A cut after every element but the last: n - 1 cuts, so no empty chunk. */
            for (k = 1; k < r->input_length; ++k) cuts[count++] = k;
        }
        /* The smallest room tried is 3 bytes for GBK to UTF-8, 1 unit for GBK to UTF-16, and 2
           bytes for conversions to GBK. */
        for (room = conv == VANTREL_GBK_TO_UTF8 ? 3 : conv == VANTREL_GBK_TO_UTF16 ? 1 : 2;
             room <= full; ++room) {
            vantrel_coder coder;
            run rep, fail;
            /* A fresh coder for each room, so no state carries over from another room's runs. */
            CHECK(vantrel_coder_init(&coder, conv, VANTREL_REPLACE) == 0, r->what);
            stream(&coder, r, conv, cuts, count, room, &rep);
            CHECK(rep.status == VANTREL_INPUT_EMPTY, r->what);
            CHECK(rep.written == expected_length, r->what);
            CHECK(memcmp(rep.output, expected, expected_length * osz) == 0, r->what);
            CHECK(rep.replaced == r->replaced, r->what);
            /* After the last call the coder takes a new text. */
            stream(&coder, r, conv, cuts, count, room, &rep);
            CHECK(rep.written == expected_length, r->what);
            CHECK(memcmp(rep.output, expected, expected_length * osz) == 0, r->what);

            /* Init sets the same coder up again, now under VANTREL_FAIL. */
            CHECK(vantrel_coder_init(&coder, conv, VANTREL_FAIL) == 0, r->what);
            stream(&coder, r, conv, cuts, count, room, &fail);
            check_fail_run(r, conv, &fail, expected, expected_length);
            /* After reset, the offsets count from 0 again. */
            vantrel_coder_reset(&coder);
            stream(&coder, r, conv, cuts, count, room, &fail);
            check_fail_run(r, conv, &fail, expected, expected_length);
        }
    }
}

/* ------------------------------------------------------------------------
 * The tests
 * ------------------------------------------------------------------------ */

static void test_rows(void) {
    size_t k;
    /* Each GBK row is checked twice: for UTF-8 output it is compared directly, and for UTF-16
       output after expected_output decodes it. */
    for (k = 0; k < sizeof gbk_rows / sizeof gbk_rows[0]; ++k) {
        check_row(&gbk_rows[k], VANTREL_GBK_TO_UTF8);
        check_row(&gbk_rows[k], VANTREL_GBK_TO_UTF16);
    }
    for (k = 0; k < sizeof utf8_rows / sizeof utf8_rows[0]; ++k) {
        check_row(&utf8_rows[k], VANTREL_UTF8_TO_GBK);
    }
    for (k = 0; k < sizeof utf16_rows / sizeof utf16_rows[0]; ++k) {
        check_row(&utf16_rows[k], VANTREL_UTF16_TO_GBK);
    }
}

/* A bad input after a valid one, the coder called again past it: the
 * conversion goes on as if the bad sequence were not there. */
static void test_going_on_after_bad_input(void) {
    /* 'a', then the lead byte 0x81 followed by a space that cannot trail it, then 'b' and one
       pair. */
    static const char input[] = "a\x81 b\xD6\xD0";
    vantrel_coder coder;
    vantrel_result res;
    vantrel_bad_input bad;
    char out[32];
    size_t done = 0, written = 0;
    vantrel_coder_init(&coder, VANTREL_GBK_TO_UTF8, VANTREL_FAIL);
    res = vantrel_coder_convert(&coder, input, sizeof input - 1, out, sizeof out, 1);
    /* The first call reads 'a' and the bad lead and writes only 'a'. The space is not read, so the
       next call starts at it. */
    CHECK(res.status == VANTREL_MALFORMED && res.read == 2 && res.written == 1, "go on");
    vantrel_coder_bad_input(&coder, &bad);
    /* Only the lead byte is bad, at offset 1; the space after it converts as plain text. */
    CHECK(bad.offset == 1 && bad.length == 1, "go on");
    done += res.read;
    written += res.written;
    res = vantrel_coder_convert(&coder, input + done, sizeof input - 1 - done, out + written,
                                sizeof out - written, 1);
    CHECK(res.status == VANTREL_INPUT_EMPTY, "go on");
    written += res.written;
    /* 'a', the space and 'b', then three bytes of UTF-8 for the pair: 6 bytes in all. The bad lead
       left no trace. */
    CHECK(written == 6 && memcmp(out, "a b\xE4\xB8\xAD", 6) == 0, "go on");
}

/* A coder is a value: a copy goes on from where the original was. */
static void test_copied_coder(void) {
    vantrel_coder a, b;
    char out1[8], out2[8];
    vantrel_result r1, r2;
    vantrel_coder_init(&a, VANTREL_UTF8_TO_GBK, VANTREL_REPLACE);
    /* With last 0, the two bytes of a three-byte sequence are read and kept in the coder, and
       nothing is written. */
    vantrel_coder_convert(&a, "\xE4\xB8", 2, out1, sizeof out1, 0); /* keeps a cut character */
    /* Plain struct assignment. Both coders then finish the same character, so the kept bytes
       travel with the copy. */
    b = a;
    r1 = vantrel_coder_convert(&a, "\xAD", 1, out1, sizeof out1, 1);
    r2 = vantrel_coder_convert(&b, "\xAD", 1, out2, sizeof out2, 1);
    CHECK(r1.written == 2 && memcmp(out1, "\xD6\xD0", 2) == 0, "copy");
    CHECK(r2.written == 2 && memcmp(out2, "\xD6\xD0", 2) == 0, "copy");
}

static void test_refused(void) {
    /* Conversion values that the library refuses; -1 is converted to the enum type. */
    static const vantrel_conversion later[] = {(vantrel_conversion)8, (vantrel_conversion)-1};
    size_t k;
    for (k = 0; k < sizeof later / sizeof later[0]; ++k) {
        vantrel_coder coder;
        /* The 9s show whether the calls below write the result at all. */
        vantrel_result res = {VANTREL_INPUT_EMPTY, 9, 9, 9};
        char out[4] = {'x', 'x', 'x', 'x'};
        CHECK(vantrel_coder_init(&coder, later[k], VANTREL_REPLACE) == -1, "refused");
        /* A coder whose init failed must refuse to convert: VANTREL_MALFORMED, nothing read, and
           nothing written into out. */
        res = vantrel_coder_convert(&coder, "ab", 2, out, sizeof out, 1);
        CHECK(res.status == VANTREL_MALFORMED && res.read == 0 && res.written == 0, "refused");
        CHECK(out[0] == 'x', "refused");
        CHECK(vantrel_max_output_length(later[k], 10) == 0, "refused");
        /* Set again, because the coder call just above rewrote res; the check below then shows
           that vantrel_convert leaves it alone. */
        res.read = 9;
        CHECK(vantrel_convert(later[k], VANTREL_REPLACE, "ab", 2, out, 4, &res, NULL) == -1,
              "refused");
        CHECK(res.read == 9, "refused: result untouched");
    }
    {
        vantrel_coder coder;
        /* 2 is not a policy, so init refuses it. */
        CHECK(vantrel_coder_init(&coder, VANTREL_GBK_TO_UTF8, (vantrel_on_error)2) == -1,
              "unknown mode");
    }
}

static void test_max_output_length(void) {
    /* The rows fit 3n + 3 for GBK to UTF-8, n + 3 for UTF-8 to GBK, n + 1 for GBK to UTF-16 and 2n
       + 1 for UTF-16 to GBK. When the sum would overflow, the expected result is SIZE_MAX. */
    static const struct {
        vantrel_conversion conversion;
        size_t input, output;
    } rows[] = {
        {VANTREL_GBK_TO_UTF8, 0, 3},         {VANTREL_GBK_TO_UTF8, 10, 33},
        {VANTREL_GBK_TO_UTF8, SIZE_MAX / 3, SIZE_MAX},
        {VANTREL_UTF8_TO_GBK, 10, 13},       {VANTREL_UTF8_TO_GBK, SIZE_MAX - 2, SIZE_MAX},
        {VANTREL_GBK_TO_UTF16, 10, 11},      {VANTREL_GBK_TO_UTF16, SIZE_MAX, SIZE_MAX},
        {VANTREL_UTF16_TO_GBK, 10, 21},      {VANTREL_UTF16_TO_GBK, SIZE_MAX / 2, SIZE_MAX},
    };
    size_t k;
    for (k = 0; k < sizeof rows / sizeof rows[0]; ++k) {
        CHECK(vantrel_max_output_length(rows[k].conversion, rows[k].input) == rows[k].output,
              "max output length");
    }
    /* The mapping's bound fits 3n: 10 bytes give 30, and SIZE_MAX / 2 saturates at SIZE_MAX. */
    CHECK(vantrel_map_utf8_max_output_length(10) == 30, "map max output length");
    CHECK(vantrel_map_utf8_max_output_length(SIZE_MAX / 2) == SIZE_MAX, "map max output length");
}

/* The words of a bad input, as encoding_error has them. */
static void test_describe(void) {
    static const struct {
        vantrel_conversion conversion;
        const char* input;
        /* For the UTF-16 rows this is a count of units, half the length of the byte string. */
        size_t length; /* elements */
        const char* message;
    } rows[] = {
        {VANTREL_GBK_TO_UTF8, "abcde\x81 ", 7, "invalid GBK sequence 81 20 at byte 5"},
        {VANTREL_GBK_TO_UTF16, "\xD6", 1, "invalid GBK sequence D6 at byte 0"},
        {VANTREL_UTF8_TO_GBK, "ab\xC0\x80", 4, "malformed UTF-8 C0 at byte 2"},
        {VANTREL_UTF8_TO_GBK, "\xE4\xB8\x41", 3, "malformed UTF-8 E4 B8 41 at byte 0"},
        {VANTREL_UTF8_TO_GBK, "\xE4\xB8\xAD\xF0\x9F\x98\x80", 7,
         "U+1F600 has no GBK form (at byte 3)"},
        {VANTREL_UTF16_TO_GBK, "a\0\0\xDC", 2, "malformed UTF-16: unpaired surrogate DC00 at unit 1"},
        {VANTREL_UTF16_TO_GBK, "\x80\0", 1, "U+0080 has no GBK form (at unit 0)"},
    };
    size_t k;
    for (k = 0; k < sizeof rows / sizeof rows[0]; ++k) {
        uint16_t units[8];
        const void* input = rows[k].input;
        char out[64], message[VANTREL_MESSAGE_MAX], small[8];
        vantrel_result res;
        vantrel_bad_input bad;
        size_t n;
        if (rows[k].conversion == VANTREL_UTF16_TO_GBK) {
            /* The units from little-endian bytes, in the host's order. */
            size_t u;
            for (u = 0; u < rows[k].length; ++u) {
                /* Each pair of bytes is put together as low | high << 8 whatever the host's order:
                   "a\0\0\xDC" gives the units 0x0061 and 0xDC00. */
                units[u] = (uint16_t)((unsigned char)rows[k].input[2 * u] |
                                      (unsigned char)rows[k].input[2 * u + 1] << 8);
            }
            input = units;
        }
        /* The room is sizeof out / 2 elements, so UTF-16 output fits out's 64 bytes too. */
        vantrel_convert(rows[k].conversion, VANTREL_FAIL, input, rows[k].length, out,
                        sizeof out / 2, &res, &bad);
        n = vantrel_describe(&bad, message, sizeof message);
        CHECK(strcmp(message, rows[k].message) == 0, rows[k].message);
        CHECK(n == strlen(rows[k].message), rows[k].message);
        /* Cut to the room given, terminated; the whole length returned. */
        memset(small, 'x', sizeof small);
        /* A room of 5 holds four characters and the terminator, and byte 5 keeps its 'x'. The
           return value is still the whole message's length. */
        CHECK(vantrel_describe(&bad, small, 5) == n, "describe, cut");
        CHECK(memcmp(small, rows[k].message, 4) == 0 && small[4] == '\0' && small[5] == 'x',
              "describe, cut");
        /* A room of 0 writes nothing: small[0] keeps the first character that the previous call
           wrote. */
        CHECK(vantrel_describe(&bad, small, 0) == n && small[0] == rows[k].message[0],
              "describe, no room");
    }
}

/* Simplified <-> traditional, GBK in place. */
static void test_map_gbk(void) {
    static const struct {
        vantrel_script_mapping mapping;
        vantrel_map_unit unit;
        const char* input;  /* GBK */
        const char* output; /* GBK */
    } rows[] = {
        /* 白发北斗 -> 白髮北斗 by phrase, 白發北鬥 by character */
        {VANTREL_S2T, VANTREL_BY_PHRASE, "\xB0\xD7\xB7\xA2\xB1\xB1\xB6\xB7",
         "\xB0\xD7\xF3\x8C\xB1\xB1\xB6\xB7"},
        {VANTREL_S2T, VANTREL_BY_CHARACTER, "\xB0\xD7\xB7\xA2\xB1\xB1\xB6\xB7",
         "\xB0\xD7\xB0\x6C\xB1\xB1\xF4\x59"},
        {VANTREL_T2S, VANTREL_BY_CHARACTER, "\xB0\xD7\xB0\x6C", "\xB0\xD7\xB7\xA2"},
        {VANTREL_S2T, VANTREL_BY_PHRASE, "a\x81\x30z", "a\x81\x30z"},
    };
    size_t k;
    for (k = 0; k < sizeof rows / sizeof rows[0]; ++k) {
        char text[16];
        /* strlen is enough here, because none of these GBK inputs holds a zero byte. */
        const size_t n = strlen(rows[k].input);
        memcpy(text, rows[k].input, n + 1);
        /* The last argument 0 says that no more text follows. The whole text is mapped in place,
           and its length is returned. */
        CHECK(vantrel_map_gbk_in_place(rows[k].mapping, rows[k].unit, text, n, 0) == n, "map gbk");
        CHECK(memcmp(text, rows[k].output, n + 1) == 0, "map gbk");
    }
    {
        /* With more text to come, a lead byte at the end waits. */
        char text[] = "\xB0\xD7\xB0";
        /* With more text to come, the trailing lead byte stays unmapped. The return value of 2
           covers only the pair before it. */
        CHECK(vantrel_map_gbk_in_place(VANTREL_S2T, VANTREL_BY_CHARACTER, text, 3, 1) == 2,
              "map gbk, more");
        /* An unknown mapping maps nothing and returns 0. */
        CHECK(vantrel_map_gbk_in_place((vantrel_script_mapping)2, VANTREL_BY_PHRASE, text, 3, 0) == 0,
              "map gbk, unknown mapping");
    }
}

/* Simplified <-> traditional, UTF-8 into the caller's buffer: the rows of
 * tests/script_api_test.cpp, whole, at every room, and split anywhere. */
static void test_map_utf8(void) {
    static const struct {
        const char* what;
        vantrel_script_mapping mapping;
        const char* input;
        const char* output;
        size_t replaced;
        size_t fail_offset;
        const char* message;
    } rows[] = {
        {"phrases", VANTREL_S2T, "白发北斗", "白髮北斗", 0, NO_ERROR, ""},
        {"traditional phrase", VANTREL_T2S, "變徵", "变徵", 0, NO_ERROR, ""},
        {"emoji inside a phrase", VANTREL_S2T, "白😀发", "白😀發", 0, NO_ERROR, ""},
        {"e acute and middle dot", VANTREL_S2T, "café·白发×2", "café·白髮×2", 0, NO_ERROR, ""},
        {"byte order mark kept", VANTREL_S2T, "\xEF\xBB\xBF白发", "\xEF\xBB\xBF白髮", 0, NO_ERROR, ""},
        {"counterpart outside GBK", VANTREL_T2S, "拳毛騧", "拳毛䯄", 0, NO_ERROR, ""},
        {"counterpart above U+FFFF", VANTREL_T2S, "大車無輗", "大车无𫐐", 0, NO_ERROR, ""},
        {"cut sequence inside a phrase", VANTREL_S2T, "白\xE5\x8F发", "白\xEF\xBF\xBD發", 1, 3,
         "malformed UTF-8 E5 8F E5 at byte 3"},
        {"lone continuation byte", VANTREL_S2T, "a\x80白发", "a\xEF\xBF\xBD白髮", 1, 1,
         "malformed UTF-8 80 at byte 1"},
        {"overlong", VANTREL_S2T, "\xC0\xAF白发", "\xEF\xBF\xBD\xEF\xBF\xBD白髮", 2, 0,
         "malformed UTF-8 C0 at byte 0"},
        {"surrogate", VANTREL_S2T, "白\xED\xA0\x80", "白\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3, 3,
         "malformed UTF-8 ED A0 at byte 3"},
        {"cut at the end", VANTREL_S2T, "白发\xE5\x8F", "白髮\xEF\xBF\xBD", 1, 6,
         "malformed UTF-8 E5 8F at byte 6"},
    };
    size_t k, room, cut;
    for (k = 0; k < sizeof rows / sizeof rows[0]; ++k) {
        const char* in = rows[k].input;
        const size_t n = strlen(in), expected = strlen(rows[k].output);
        /* The room for whole-text calls; every room below full + 2 is tried later. */
        const size_t full = vantrel_map_utf8_max_output_length(n);
        char out[128];
        vantrel_result res;
        vantrel_bad_input bad;
        /* Whole, both policies. */
        res = vantrel_map_utf8(rows[k].mapping, VANTREL_BY_PHRASE, VANTREL_REPLACE, 0, in, n, out,
                               full, 0, NULL);
        CHECK(res.status == VANTREL_INPUT_EMPTY && res.read == n, rows[k].what);
        CHECK(res.written == expected && memcmp(out, rows[k].output, expected) == 0, rows[k].what);
        CHECK(res.replaced == rows[k].replaced, rows[k].what);
        /* A base offset of 100 is passed, and bad.offset must include it. It is taken off again
           before describe, so the message gives the offset within the input. */
        res = vantrel_map_utf8(rows[k].mapping, VANTREL_BY_PHRASE, VANTREL_FAIL, 100, in, n, out,
                               full, 0, &bad);
        if (rows[k].fail_offset == NO_ERROR) {
            CHECK(res.status == VANTREL_INPUT_EMPTY && res.written == expected, rows[k].what);
        } else {
            char message[VANTREL_MESSAGE_MAX];
            CHECK(res.status == VANTREL_MALFORMED, rows[k].what);
            CHECK(bad.offset == 100 + rows[k].fail_offset, rows[k].what);
            /* A stopped call reads up to the end of the bad sequence, and no further. */
            CHECK(res.read == rows[k].fail_offset + bad.length, rows[k].what);
            CHECK(memcmp(out, rows[k].output, res.written) == 0, rows[k].what);
            bad.offset -= 100;
            vantrel_describe(&bad, message, sizeof message);
            CHECK(strcmp(message, rows[k].message) == 0, rows[k].what);
        }
        /* Every room from one byte, and every split into two chunks: the
         * output is the whole text's. */
        for (cut = 0; cut <= n; ++cut) {
            /* The room stops at full + 2 and at 152, so that the room and its guard fit the
               160-byte buffer. */
            for (room = 1; room <= full + 2 && room <= 160 - GUARD; ++room) {
                /* done, written and replaced run over both chunks. give grows only when a call can
                   make no progress. */
                size_t done = 0, written = 0, replaced = 0, give = room;
                int part, guard = 0;
                for (part = 0; part < 2; ++part) {
                    /* Part 0 gives the input up to the cut with more set; part 1 gives the rest
                       with more clear. done carries over, so what part 0 left unread is given
                       again in front of part 1. */
                    const size_t end = part == 0 ? cut : n;
                    const int more = part == 0;
                    while (guard++ < 1000) {
                        char buffer[160];
                        size_t g;
                        memset(buffer, 0x5A, sizeof buffer);
                        /* done is passed as the base offset, so offsets count from the start of
                           the whole text. */
                        res = vantrel_map_utf8(rows[k].mapping, VANTREL_BY_PHRASE, VANTREL_REPLACE,
                                               done, in + done, end - done, buffer, give, more,
                                               NULL);
                        for (g = give; g < give + GUARD; ++g) CHECK(buffer[g] == 0x5A, rows[k].what);
                        CHECK(res.written <= give, rows[k].what);
                        CHECK(written + res.written <= sizeof out, rows[k].what);
                        if (written + res.written > sizeof out) break;
                        memcpy(out + written, buffer, res.written);
                        written += res.written;
                        replaced += res.replaced;
                        done += res.read;
                        /* With more set, VANTREL_INPUT_EMPTY may leave bytes unread. The next part
                           gives them again from done. */
                        if (res.status == VANTREL_INPUT_EMPTY) break;
                        /* Under VANTREL_REPLACE the only other way to stop is a full buffer. */
                        CHECK(res.status == VANTREL_OUTPUT_FULL, rows[k].what);
                        /* No progress: the room is too small to go on. */
                        if (res.read == 0) {
                            /* A call that reads nothing is allowed only when the room is below the
                               bound for what is left. The room then grows to 152 bytes for the
                               rest of the row. */
                            CHECK(give < vantrel_map_utf8_max_output_length(end - done),
                                  rows[k].what);
                            give = sizeof buffer - GUARD;
                        }
                    }
                    /* The unmapped rest goes in front of the next chunk. */
                }
                /* The guard counts the calls of both parts; reaching 1000 means the mapping
                   stalled. */
                CHECK(guard < 1000, rows[k].what);
                CHECK(done == n, rows[k].what);
                CHECK(written == expected && memcmp(out, rows[k].output, expected) == 0,
                      rows[k].what);
                CHECK(replaced == rows[k].replaced, rows[k].what);
            }
        }
    }
    /* Unknown arguments: nothing read or written. */
    {
        char out[8];
        /* Unit 5 is unknown: nothing is read or written, and the status is VANTREL_MALFORMED. */
        const vantrel_result res = vantrel_map_utf8(VANTREL_S2T, (vantrel_map_unit)5,
                                                    VANTREL_REPLACE, 0, "a", 1, out, 8, 0, NULL);
        CHECK(res.status == VANTREL_MALFORMED && res.read == 0 && res.written == 0,
              "map utf8, unknown unit");
    }
    /* By character. */
    {
        char out[64];
        const char* in = "白发北斗";
        const vantrel_result res = vantrel_map_utf8(VANTREL_S2T, VANTREL_BY_CHARACTER, VANTREL_FAIL,
                                                    0, in, strlen(in), out, sizeof out, 0, NULL);
        CHECK(res.written == strlen("白發北鬥") && memcmp(out, "白發北鬥", res.written) == 0,
              "map utf8 by character");
    }
}

/* Long texts of phrases, characters outside GBK and malformed bytes, built
 * at random: mapped in chunks cut at random into buffers of every room
 * from 1 to 300 bytes (so that the mapping stops for want of room inside
 * phrases and runs), the output is the whole text's in one call. */
static void test_map_utf8_long_texts(void) {
    /* Phrases and single characters of both scripts, ASCII, a character above U+FFFF, a lone
       continuation byte, a cut sequence and a byte order mark, joined at random. */
    static const char* const pieces[] = {"白发", "北斗", "干戈", "锻炼", "变徵", "發", "a",
                                         " ", "😀", "é", "\x80", "\xE5\x8F", "\xEF\xBB\xBF",
                                         "头发", "皇后", "后来", "面条", "朱鹮", "騧"};
    /* The text stays below 606 bytes, since no piece is longer than 6, so even 3n bytes of output
       fit in 8192. */
    static char text[2048], whole[8192], out[8192];
    /* A fixed seed, so that every run builds the same texts and cuts. */
    unsigned long seed = 12345;
    int round;
    for (round = 0; round < 20; ++round) {
        size_t n = 0, expected, room;
        /* Over the 20 rounds, round % 2 picks the direction and round % 4 picks the unit, so each
           of the four pairings gets five rounds. */
        const vantrel_script_mapping mapping = round % 2 ? VANTREL_T2S : VANTREL_S2T;
        const vantrel_map_unit unit = round % 4 < 2 ? VANTREL_BY_PHRASE : VANTREL_BY_CHARACTER;
        vantrel_result res;
        while (n < 600) {
            const char* piece;
            seed = seed * 1103515245ul + 12345ul;
            /* A linear congruential step, of which the bits from 16 up pick a piece. */
            piece = pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0])];
            memcpy(text + n, piece, strlen(piece));
            n += strlen(piece);
        }
        /* The reference: the whole text mapped in one call, with more clear. */
        res = vantrel_map_utf8(mapping, unit, VANTREL_REPLACE, 0, text, n, whole, sizeof whole, 0,
                               NULL);
        CHECK(res.status == VANTREL_INPUT_EMPTY && res.read == n, "long text");
        expected = res.written;
        /* Rooms 1 to 16 one by one, then steps of 1 + room / 16: 16, 18, 20 and on, up to 300. */
        for (room = 1; room <= 300; room += 1 + room / 16) {
            size_t done = 0, written = 0, fed = 0;
            int guard = 0;
            /* Chunks end at random points; the unmapped rest is given
             * again, with the next chunk behind it. */
            while (guard++ < 100000) {
                size_t give = room;
                int more;
                seed = seed * 1103515245ul + 12345ul;
                /* Each round makes 1 to 97 more bytes available, up to n; more stays set until all
                   n have been given. */
                if (fed < n) fed += 1 + (seed >> 16) % 97;
                if (fed > n) fed = n;
                more = fed < n;
                res = vantrel_map_utf8(mapping, unit, VANTREL_REPLACE, done, text + done,
                                       fed - done, out + written, give, more, NULL);
                if (res.status == VANTREL_OUTPUT_FULL && res.read == 0 && res.written == 0) {
                    /* Too little room to map anything: a bigger buffer. */
                    give = vantrel_map_utf8_max_output_length(fed - done);
                    res = vantrel_map_utf8(mapping, unit, VANTREL_REPLACE, done, text + done,
                                           fed - done, out + written, give, more, NULL);
                    CHECK(res.status == VANTREL_INPUT_EMPTY, "long text, big buffer");
                }
                CHECK(res.written <= give, "long text");
                done += res.read;
                written += res.written;
                /* Ends only when the last chunk is read to its end; an earlier INPUT_EMPTY just
                   asks for more input. */
                if (!more && res.status == VANTREL_INPUT_EMPTY) break;
            }
            CHECK(done == n, "long text");
            CHECK(written == expected && memcmp(out, whole, expected) == 0, "long text");
        }
    }
}

/* The project's version, from the build (VANTREL_EXPECTED_VERSION). */
/* GB18030 from C: a four-byte code kept across two calls, and a bad input
 * described. */
static void test_gb18030(void) {
    vantrel_coder coder;
    vantrel_result r;
    vantrel_bad_input bad;
    char out[16];
    char message[VANTREL_MESSAGE_MAX];
    CHECK(vantrel_coder_init(&coder, VANTREL_GB18030_TO_UTF8, VANTREL_FAIL) == 0, "gb18030");
    /* 'a', then the first two bytes of a four-byte code, with more to come: all three are read,
       but only 'a' is written, and the two bytes are kept. */
    r = vantrel_coder_convert(&coder, "a\x95\x32", 3, out, sizeof out, 0);
    CHECK(r.status == VANTREL_INPUT_EMPTY && r.read == 3 && r.written == 1, "gb18030 kept");
    r = vantrel_coder_convert(&coder, "\x82\x36\x81\x30\x20", 5, out, sizeof out, 1);
    /* The two bytes complete the kept code, which gives 4 bytes of UTF-8. The lead 0x81 is read
       next and stops the call, while 0x30 and the space stay unread. */
    CHECK(r.status == VANTREL_MALFORMED && r.read == 3 && r.written == 4, "gb18030 bad");
    CHECK(memcmp(out, "\xF0\xA0\x80\x80", 4) == 0, "gb18030 U+20000");
    vantrel_coder_bad_input(&coder, &bad);
    /* The offset counts across calls: 'a', the four bytes of the code, then 0x81 at 5. The bad
       input is only that one byte, although its words show the two after it. */
    CHECK(bad.encoding == VANTREL_ENCODING_GB18030 && bad.offset == 5 && bad.length == 1,
          "gb18030 bad input");
    vantrel_describe(&bad, message, sizeof message);
    CHECK(strcmp(message, "invalid GB18030 sequence 81 30 20 at byte 5") == 0, "gb18030 words");
    /* The two unread bytes, given again, convert as plain ASCII. */
    r = vantrel_coder_convert(&coder, "\x30\x20", 2, out, sizeof out, 1);
    CHECK(r.status == VANTREL_INPUT_EMPTY && r.written == 2 && memcmp(out, "0 ", 2) == 0,
          "gb18030 goes on");
    /* Under VANTREL_REPLACE, the malformed byte 0xC0 counts as one replacement and becomes the
       four-byte code that the check expects. */
    CHECK(vantrel_convert(VANTREL_UTF8_TO_GB18030, VANTREL_REPLACE, "\xC0", 1, out, sizeof out, &r,
                          NULL) == 0 &&
              r.written == 4 && r.replaced == 1 && memcmp(out, "\x84\x31\xA4\x37", 4) == 0,
          "gb18030 replacement");
}

/* A coder set up over memory that held anything (here 0xA5 bytes, or an
 * earlier coder's state): nothing of it shows, and the bad input before
 * any is reported, or after a reset, is empty. */
static void test_set_up_over_old_memory(void) {
    static const struct {
        vantrel_conversion conversion;
        vantrel_encoding encoding;
    } cases[] = {
        {VANTREL_GBK_TO_UTF8, VANTREL_ENCODING_GBK},
        {VANTREL_UTF8_TO_GBK, VANTREL_ENCODING_UTF8},
        {VANTREL_UTF16_TO_GBK, VANTREL_ENCODING_UTF16},
        {VANTREL_GB18030_TO_UTF8, VANTREL_ENCODING_GB18030},
        {VANTREL_UTF8_TO_GB18030, VANTREL_ENCODING_UTF8},
    };
    size_t k;
    for (k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        const char* what = "set up over old memory";
        vantrel_coder coder;
        vantrel_bad_input bad;
        vantrel_result r;
        char out[32];
        int step;
        /* Memory full of 0xA5, so that init has to set every part of the state itself. */
        memset(&coder, 0xA5, sizeof coder);
        for (step = 0; step < 3; ++step) {
            /* 0: set up over 0xA5; 1: after a bad input and a reset; 2: set
             * up again over that coder. */
            if (step == 1) {
                /* A lead byte that the end cuts, a lone continuation byte, a
                 * lone surrogate. */
                static const uint16_t lone_surrogate[] = {0xDC00};
                const vantrel_encoding e = cases[k].encoding;
                /* A one-element input that is bad on its own. GBK and GB18030 get the lead 0x81,
                   which the end of the text cuts because last is set. */
                const void* in = e == VANTREL_ENCODING_UTF16  ? (const void*)lone_surrogate
                                 : e == VANTREL_ENCODING_UTF8 ? (const void*)"\x80"
                                                              : (const void*)"\x81";
                r = vantrel_coder_convert(&coder, in, 1, out, sizeof out, 1);
                CHECK(r.status == VANTREL_MALFORMED, what);
                vantrel_coder_bad_input(&coder, &bad);
                CHECK(bad.length == 1, what);
                vantrel_coder_reset(&coder);
            } else {
                CHECK(vantrel_coder_init(&coder, cases[k].conversion, VANTREL_FAIL) == 0, what);
            }
            /* Filled with 0x5A, so that each field checked below must have been written by
               vantrel_coder_bad_input. */
            memset(&bad, 0x5A, sizeof bad);
            vantrel_coder_bad_input(&coder, &bad);
            /* With no bad input since set-up or reset, the record is still filled: status
               VANTREL_MALFORMED, the input encoding, and zeros everywhere else. */
            CHECK(bad.status == VANTREL_MALFORMED && bad.encoding == cases[k].encoding, what);
            CHECK(bad.offset == 0 && bad.length == 0 && bad.code_point == 0, what);
            CHECK(bad.byte_count == 0 && bad.bytes[0] == 0 && bad.bytes[3] == 0, what);
            /* The first call starts the text: offsets from 0, nothing kept. */
            if (cases[k].encoding == VANTREL_ENCODING_UTF16) {
                static const uint16_t ab[] = {0x61, 0x62};
                r = vantrel_coder_convert(&coder, ab, 2, out, sizeof out, 0);
            } else {
                r = vantrel_coder_convert(&coder, "ab", 2, out, sizeof out, 0);
            }
            CHECK(r.status == VANTREL_INPUT_EMPTY && r.read == 2 && r.written == 2 &&
                      memcmp(out, "ab", 2) == 0,
                  what);
            /* A NULL input of length 0 with last set ends the text and writes nothing. */
            r = vantrel_coder_convert(&coder, NULL, 0, out, sizeof out, 1);
            CHECK(r.status == VANTREL_INPUT_EMPTY && r.written == 0, what);
        }
    }
}

static void test_version(void) {
    unsigned major = 0, minor = 0, patch = 0;
    CHECK(strcmp(vantrel_version_string(), VANTREL_EXPECTED_VERSION) == 0, "version");
    CHECK(sscanf(VANTREL_EXPECTED_VERSION, "%u.%u.%u", &major, &minor, &patch) == 3, "version");
    /* The number packs the three parts as major * 1000000 + minor * 1000 + patch, so 1.2.3 gives
       1002003. */
    CHECK(vantrel_version() == major * 1000000u + minor * 1000u + patch, "version");
}

/* The struct sizes that the interface fixes. */
static void test_layout(void) {
    /* A C caller declares the coder by value, as these tests do, so its size is fixed at 128
       bytes. */
    CHECK(sizeof(vantrel_coder) == 128, "layout");
    /* Four fields of the size of size_t: the status and the read, written and replaced counts that
       the tests set and check. */
    CHECK(sizeof(vantrel_result) == 4 * sizeof(size_t), "layout");
}

int main(void) {
    /* Layout comes first: the tests after it declare coders and results by value. */
    test_layout();
    test_rows();
    test_going_on_after_bad_input();
    test_copied_coder();
    test_refused();
    test_max_output_length();
    test_describe();
    test_map_gbk();
    test_map_utf8();
    test_map_utf8_long_texts();
    test_gb18030();
    test_set_up_over_old_memory();
    test_version();
    /* Any failed check, whether printed or beyond the first 50, makes the exit status 1. */
    if (failures != 0) {
        printf("%d checks failed\n", failures);
        return 1;
    }
    printf("all checks passed\n");
    return 0;
}
