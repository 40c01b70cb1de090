// SPDX-License-Identifier: Apache-2.0
// The library's UTF-8 to GBK text.
//
// The loop stays close to the plain one: a branch per character, on ASCII
// and on each character's width from the table. Predicted branches keep the
// output position independent of the table lookups, which measured faster
// than computing it from them. Runs of ASCII go 16 bytes at a time and runs
// of five sequences go without per-character checks (five two-byte
// characters, the common case in Chinese text, in one branch and two
// stores), except in the last 64 bytes, where those checks would cost short
// texts more than they save.
// Every character is written with its exact width, and nothing is written
// past the terminator.
//
// On x86-64 processors with a fast PEXT (BMI2), the unit of a sequence is
// one byte-swapped load and one PEXT; elsewhere it is shifts and masks.
#include <cstddef>
#include <cstring>

#include "codec/ascii_run.h"
#include "codec/char_codecs.h"
#include "codec/code_layout.h"
#include "codec/converters.h"
#include "codec/fast_pext.h"
#include "codec/unaligned.h"

namespace vantrel {
namespace codec {
namespace {

// Writes a code page code, one byte or two, and returns the output position
// after it.
inline unsigned char* put_code(unsigned char* o, std::uint16_t code) {
    if (code > 0xFF) *o++ = static_cast<unsigned char>(code >> 8);
    *o++ = static_cast<unsigned char>(code);
    return o;
}

// Writes the code page bytes of `unit`, one or two, and returns the output
// position after them.
inline unsigned char* put_unit(unsigned char* o, std::uint16_t unit) {
    return put_code(o, platform::cp936_encode(unit));
}

// Writes the first four of `code`, all two-byte codes, as one 8-byte store.
inline unsigned char* put_four_pairs(unsigned char* o, const std::uint16_t* code) {
    std::uint64_t bytes = std::uint64_t{code[0]} << 48 | std::uint64_t{code[1]} << 32 |
                          std::uint64_t{code[2]} << 16 | code[3];
    if (kLittleEndian) bytes = __builtin_bswap64(bytes);
    store_u64(o, bytes);
    return o + 8;
}

// Where a conversion has got to: the next input byte and output byte.
struct Position {
    const unsigned char* p;
    unsigned char* o;
};

// Converts while at least 64 input bytes remain, so that every read stays
// inside the count. UnitAt gives the unit of the sequence at a pointer; the
// loop is inlined into each caller so that it takes that caller's target.
template <typename UnitAt>
VANTREL_ALWAYS_INLINE inline Position convert_long_with(const unsigned char* p, const unsigned char* end,
                                                        unsigned char* o, UnitAt unit_at) {
    while (end - p >= 64) {
        const unsigned mask = high_bits16(p);
        if ((mask & 0x1249u) == 0x1249u) {
            // Sequences start at offsets 0, 3, 6, 9 and 12. When all five
            // are two-byte characters (their codes have the top bit set, a
            // one-byte code never has), the ten bytes go in two stores.
            std::uint16_t code[5];
            for (unsigned k = 0; k < 5; ++k) code[k] = platform::cp936_encode(unit_at(p + 3 * k));
            if ((code[0] & code[1] & code[2] & code[3] & code[4]) & 0x8000u) {
                o = put_four_pairs(o, code);
                o[0] = static_cast<unsigned char>(code[4] >> 8);
                o[1] = static_cast<unsigned char>(code[4]);
                o += 2;
            } else {
                for (unsigned k = 0; k < 5; ++k) o = put_code(o, code[k]);
            }
            p += 15;
            continue;
        }
        if (*p < 0x80) {
            if (mask == 0) {
                copy16(o, p);
                p += 16;
                o += 16;
            } else {
                *o++ = *p++;
            }
            continue;
        }
        o = put_unit(o, unit_at(p));
        p += 3;
    }
    return {p, o};
}

inline Position convert_long(const unsigned char* p, const unsigned char* end, unsigned char* o) {
    return convert_long_with(p, end, o, [](const unsigned char* q) VANTREL_ALWAYS_INLINE {
        return utf8_to_unit(q[0], q[1], q[2]);
    });
}

#if VANTREL_HAVE_FAST_PEXT
// The unit taken by PEXT from the big-endian word at q: bits 0-3 of the
// first byte, 0-5 of the second and of the third.
VANTREL_TARGET_PEXT VANTREL_ALWAYS_INLINE inline std::uint16_t pext_unit(const unsigned char* q) {
    return static_cast<std::uint16_t>(__builtin_ia32_pext_si(__builtin_bswap32(load_u32(q)), 0x0F3F3F00u));
}

VANTREL_TARGET_PEXT Position convert_long_pext(const unsigned char* p, const unsigned char* end,
                                               unsigned char* o) {
    return convert_long_with(p, end, o, [](const unsigned char* q) VANTREL_TARGET_PEXT { return pext_unit(q); });
}
#endif

// Converts the rest of a text, fewer than 64 bytes when it comes from
// convert_long, a character at a time, and writes the terminator.
// kTerminated: the byte at `end` is the text's terminator and nothing after
// it may be read; a sequence cut short takes zero for its missing third byte.
// Otherwise up to two bytes past the count are read, as documented.
template <bool kTerminated>
inline void finish(const unsigned char* p, const unsigned char* end, unsigned char* o) {
    // A terminated text must not be read past its terminator: sequences
    // that end inside the text go first, the last one or two bytes after.
    // A counted text may be read two bytes past its count.
    while (kTerminated && end - p >= 3) {
        if (*p < 0x80) {
            *o++ = *p++;
            continue;
        }
        o = put_unit(o, utf8_to_unit(p[0], p[1], p[2]));
        p += 3;
    }
    while (p < end) {
        if (*p < 0x80) {
            *o++ = *p++;
            continue;
        }
        // p[1] is inside the count, or the terminator, or the documented
        // over-read.
        const unsigned char third = (kTerminated && end - p < 2) ? 0 : p[2];
        const std::uint16_t code = platform::cp936_encode(utf8_to_unit(p[0], p[1], third));
        if (code > 0xFF) {
            store_be16(o, code);
            o += 2;
        } else {
            *o++ = static_cast<unsigned char>(code);
        }
        p += 3;
    }
    *o = 0;
}

// A text of 64 bytes or more. Kept out of line so that a short text's call
// sets up no more than the character loop needs.
template <bool kTerminated>
VANTREL_NOINLINE void convert_long_text(unsigned char* out, const unsigned char* in,
                                        const unsigned char* end) {
#if VANTREL_HAVE_FAST_PEXT
    const Position at = has_fast_pext() ? convert_long_pext(in, end, out) : convert_long(in, end, out);
#else
    const Position at = convert_long(in, end, out);
#endif
    finish<kTerminated>(at.p, end, at.o);
}

template <bool kTerminated>
inline void convert(unsigned char* out, const unsigned char* in, std::ptrdiff_t length) {
    if (length >= 64) {
        convert_long_text<kTerminated>(out, in, in + length);
        return;
    }
    finish<kTerminated>(in, in + length, out);
}

}  // namespace

VANTREL_FETCH_ALIGNED int utf8_to_gbk(unsigned char* out, const unsigned char* in, int length) {
    if (length <= 0) {
        out[0] = 0;
        return 0;
    }
    convert<false>(out, in, length);
    return 0;
}

VANTREL_FETCH_ALIGNED void terminated_utf8_to_gbk(unsigned char* out, const unsigned char* in) {
    const std::size_t size = std::strlen(reinterpret_cast<const char*>(in));
    convert<true>(out, in, static_cast<std::ptrdiff_t>(size));
}

}  // namespace codec
}  // namespace vantrel
