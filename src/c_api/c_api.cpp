// SPDX-License-Identifier: Apache-2.0
// The C interface of include/vantrel_c.h over the library's streaming
// conversions (src/modern/modern_streams.cpp) and mapping walks
// (src/mapping/). A vantrel_coder holds one coder_body: which conversion,
// and its state.
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>

#include "Vantrel.h"
#include "c_api/streams.h"
#include "mapping/script_map.h"
#include "mapping/utf8_script_map.h"
#include "modern/bad_input_text.h"
#include "standard/kernel.h"
#include "vantrel.hpp"
#include "vantrel_c.h"

namespace {

using namespace vantrel;

// The enumerations' values are the interface's; the C++ ones follow them.
static_assert(VANTREL_REPLACE == static_cast<int>(on_error::replace) &&
              VANTREL_FAIL == static_cast<int>(on_error::fail));
static_assert(VANTREL_INPUT_EMPTY == static_cast<int>(coder_status::input_empty) &&
              VANTREL_OUTPUT_FULL == static_cast<int>(coder_status::output_full) &&
              VANTREL_MALFORMED == static_cast<int>(coder_status::malformed) &&
              VANTREL_UNMAPPABLE == static_cast<int>(coder_status::unmappable));
static_assert(VANTREL_S2T == static_cast<int>(script_mapping::s2t) &&
              VANTREL_T2S == static_cast<int>(script_mapping::t2s));
static_assert(VANTREL_BY_PHRASE == static_cast<int>(map_unit::phrase) &&
              VANTREL_BY_CHARACTER == static_cast<int>(map_unit::character));

// A conversion value that no coder has: set by a failed init.
constexpr std::uint32_t kNoConversion = 0xFFFFFFFFu;

struct coder_body {
    std::uint32_t conversion;
    streaming::coder_state state;
};

static_assert(std::is_trivially_copyable_v<coder_body>,
              "a vantrel_coder may be copied with memcpy");
// The caller's struct: its size and alignment are the interface's, fixed;
// what the library keeps in it must fit, with the rest held for later.
static_assert(sizeof(vantrel_coder) == 128, "vantrel_coder's size is part of the ABI");
static_assert(alignof(vantrel_coder) == alignof(std::uint64_t),
              "vantrel_coder's alignment is part of the ABI");
static_assert(sizeof(coder_body) <= sizeof(vantrel_coder) &&
              alignof(coder_body) <= alignof(vantrel_coder));
// The other structs are part of the ABI too: one layout on every compiler
// of a platform (the sizes below hold on 32-bit and 64-bit targets alike).
static_assert(sizeof(vantrel_result) == 4 * sizeof(std::size_t));
static_assert(sizeof(vantrel_bad_input) == 3 * sizeof(std::size_t) + 16);

coder_body* body(vantrel_coder* coder) {
    return std::launder(reinterpret_cast<coder_body*>(coder));
}
const coder_body* body(const vantrel_coder* coder) {
    return std::launder(reinterpret_cast<const coder_body*>(coder));
}

bool known(vantrel_conversion conversion) {
    return conversion >= VANTREL_GBK_TO_UTF8 && conversion <= VANTREL_UTF16_TO_GB18030;
}
bool known(vantrel_on_error mode) { return mode == VANTREL_REPLACE || mode == VANTREL_FAIL; }

vantrel_encoding input_encoding(std::uint32_t conversion) {
    switch (conversion) {
    case VANTREL_UTF8_TO_GBK:
    case VANTREL_UTF8_TO_GB18030:
        return VANTREL_ENCODING_UTF8;
    case VANTREL_UTF16_TO_GBK:
    case VANTREL_UTF16_TO_GB18030:
        return VANTREL_ENCODING_UTF16;
    case VANTREL_GB18030_TO_UTF8:
    case VANTREL_GB18030_TO_UTF16:
        return VANTREL_ENCODING_GB18030;
    default:
        return VANTREL_ENCODING_GBK;
    }
}

// per * n + extra, or SIZE_MAX when that does not fit.
std::size_t saturating(std::size_t n, std::size_t per, std::size_t extra) {
    if (n > (SIZE_MAX - extra) / per) return SIZE_MAX;
    return per * n + extra;
}

}  // namespace

extern "C" {

int vantrel_coder_init(vantrel_coder* coder, vantrel_conversion conversion,
                       vantrel_on_error mode) {
    // Only the fields that a new text needs are written (streaming::start):
    // a call that sets up a coder for one short text pays for every store.
    auto* b = new (coder) coder_body;
    if (!known(conversion) || !known(mode)) {
        b->conversion = kNoConversion;
        streaming::start(b->state, on_error::replace);
        return -1;
    }
    b->conversion = static_cast<std::uint32_t>(conversion);
    streaming::start(b->state, static_cast<on_error>(mode));
    return 0;
}

vantrel_result vantrel_coder_convert(vantrel_coder* coder, const void* input,
                                     std::size_t input_length, void* output,
                                     std::size_t output_length, int last) {
    coder_body* const b = body(coder);
    // Each case's call is the last thing done: the conversion writes this
    // function's result, and takes the arguments as they came.
    switch (b->conversion) {
    case VANTREL_GBK_TO_UTF8:
        return streaming::gbk_to_utf8(b->state, input, input_length, output, output_length,
                                       last);
    case VANTREL_GBK_TO_UTF16:
        return streaming::gbk_to_utf16(b->state, input, input_length, output, output_length,
                                        last);
    case VANTREL_UTF8_TO_GBK:
        return streaming::utf8_to_gbk(b->state, input, input_length, output, output_length,
                                       last);
    case VANTREL_UTF16_TO_GBK:
        return streaming::utf16_to_gbk(b->state, input, input_length, output, output_length,
                                        last);
    case VANTREL_GB18030_TO_UTF8:
        return streaming::gb18030_to_utf8(b->state, input, input_length, output, output_length,
                                           last);
    case VANTREL_GB18030_TO_UTF16:
        return streaming::gb18030_to_utf16(b->state, input, input_length, output, output_length,
                                            last);
    case VANTREL_UTF8_TO_GB18030:
        return streaming::utf8_to_gb18030(b->state, input, input_length, output, output_length,
                                           last);
    case VANTREL_UTF16_TO_GB18030:
        return streaming::utf16_to_gb18030(b->state, input, input_length, output, output_length,
                                            last);
    default:
        return vantrel_result{VANTREL_MALFORMED, 0, 0, 0};
    }
}

void vantrel_coder_reset(vantrel_coder* coder) {
    coder_body* const b = body(coder);
    streaming::start(b->state, b->state.mode);
}

void vantrel_coder_bad_input(const vantrel_coder* coder, vantrel_bad_input* bad) {
    const coder_body* const b = body(coder);
    *bad = vantrel_bad_input{};
    bad->encoding = input_encoding(b->conversion);
    bad->status = VANTREL_MALFORMED;
    if (!b->state.has_error) return;
    const bad_input& e = b->state.error;
    bad->status = b->state.bad_status == coder_status::unmappable ? VANTREL_UNMAPPABLE
                                                                  : VANTREL_MALFORMED;
    bad->offset = e.offset;
    bad->length = e.length;
    bad->code_point = static_cast<std::uint32_t>(e.code_point);
    std::memcpy(bad->bytes, e.bytes, sizeof bad->bytes);
    bad->byte_count = e.byte_count;
}

std::size_t vantrel_max_output_length(vantrel_conversion conversion, std::size_t input_length) {
    switch (conversion) {
    case VANTREL_GBK_TO_UTF8:
        return gbk_to_utf8_decoder::max_output_length(input_length);
    case VANTREL_UTF8_TO_GBK:
        return utf8_to_gbk_encoder::max_output_length(input_length);
    case VANTREL_GBK_TO_UTF16:
        return gbk_to_utf16_decoder::max_output_length(input_length);
    case VANTREL_UTF16_TO_GBK:
        return utf16_to_gbk_encoder::max_output_length(input_length);
    // GB18030: every byte read (up to 3 kept from the previous call among
    // them) gives at most 3 bytes of UTF-8 (a bad byte is U+FFFD; a two-byte
    // code at most 4, a four-byte one 4) and at most one UTF-16 unit; every
    // UTF-8 byte or UTF-16 unit at most 4 bytes of GB18030 (a bad byte or a
    // lone surrogate is U+FFFD's four bytes; U+0080 takes 4 from 2), and a
    // kept start at most 4 more.
    case VANTREL_GB18030_TO_UTF8:
        return saturating(input_length, 3, 9);
    case VANTREL_GB18030_TO_UTF16:
        return saturating(input_length, 1, 3);
    case VANTREL_UTF8_TO_GB18030:
    case VANTREL_UTF16_TO_GB18030:
        return saturating(input_length, 4, 4);
    default:
        return 0;
    }
}

int vantrel_convert(vantrel_conversion conversion, vantrel_on_error mode, const void* input,
                    std::size_t input_length, void* output, std::size_t output_length,
                    vantrel_result* result, vantrel_bad_input* bad) {
    vantrel_coder coder;
    if (vantrel_coder_init(&coder, conversion, mode) != 0) return -1;
    *result = vantrel_coder_convert(&coder, input, input_length, output, output_length, 1);
    if (bad != nullptr &&
        (result->status == VANTREL_MALFORMED || result->status == VANTREL_UNMAPPABLE)) {
        vantrel_coder_bad_input(&coder, bad);
    }
    return 0;
}

std::size_t vantrel_describe(const vantrel_bad_input* bad, char* message,
                             std::size_t message_size) {
    const char* const unit = bad->encoding == VANTREL_ENCODING_UTF16 ? "unit" : "byte";
    const auto offset = static_cast<unsigned long long>(bad->offset);
    const bool unmappable = bad->status == VANTREL_UNMAPPABLE;
    const input_kind kind = bad->encoding == VANTREL_ENCODING_UTF16     ? input_kind::utf16
                            : bad->encoding == VANTREL_ENCODING_UTF8    ? input_kind::utf8
                            : bad->encoding == VANTREL_ENCODING_GB18030 ? input_kind::gb18030
                                                                        : input_kind::gbk;
    char words[kBadInputTextMax];
    bad_input_text(words, kind, unmappable, bad->code_point, bad->bytes, bad->byte_count);
    char text[VANTREL_MESSAGE_MAX];
    const int n = std::snprintf(text, sizeof text, unmappable ? "%s (at %s %llu)" : "%s at %s %llu",
                                words, unit, offset);
    const std::size_t length = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (message_size != 0) {
        const std::size_t copied = length < message_size ? length : message_size - 1;
        std::memcpy(message, text, copied);
        message[copied] = '\0';
    }
    return length;
}

std::size_t vantrel_map_gbk_in_place(vantrel_script_mapping mapping, vantrel_map_unit unit,
                                     char* text, std::size_t length, int more) {
    if ((mapping != VANTREL_S2T && mapping != VANTREL_T2S) ||
        (unit != VANTREL_BY_PHRASE && unit != VANTREL_BY_CHARACTER)) {
        return 0;
    }
    const auto internal = mapping == VANTREL_S2T ? mapping::ScriptMapping::to_traditional
                                                 : mapping::ScriptMapping::to_simplified;
    auto* bytes = reinterpret_cast<unsigned char*>(text);
    if (unit == VANTREL_BY_PHRASE) return mapping::map_phrases(internal, bytes, length, more != 0);
    mapping::map_characters(internal, bytes, length);
    if (more == 0) return length;
    // A lead byte at the end waits for its trail: find where the walk's last
    // character starts, going back over the bytes that can only be trails.
    std::size_t k = length;
    while (k > 0 && bytes[k - 1] >= 0x81 && bytes[k - 1] <= 0xFE) --k;
    // bytes[k, length) are lead-range bytes after a byte that is none: the
    // walk takes them two by two, so an odd count ends with a lone lead.
    return (length - k) % 2 == 1 ? length - 1 : length;
}

vantrel_result vantrel_map_utf8(vantrel_script_mapping mapping, vantrel_map_unit unit,
                                vantrel_on_error mode, std::size_t position, const char* input,
                                std::size_t input_length, char* output,
                                std::size_t output_length, int more, vantrel_bad_input* bad) {
    vantrel_result result{VANTREL_INPUT_EMPTY, 0, 0, 0};
    if ((mapping != VANTREL_S2T && mapping != VANTREL_T2S) ||
        (unit != VANTREL_BY_PHRASE && unit != VANTREL_BY_CHARACTER) || !known(mode)) {
        result.status = VANTREL_MALFORMED;
        return result;
    }
    const auto internal = mapping == VANTREL_S2T ? mapping::ScriptMapping::to_traditional
                                                 : mapping::ScriptMapping::to_simplified;
    const auto* const in = reinterpret_cast<const unsigned char*>(input);
    // The walk writes at most kMapUtf8MaxGrowth bytes per input byte: it
    // takes slices of the input whose result is sure to fit in the room
    // left. A slice short of the input is walked as a chunk with more text
    // to come, so it maps as the whole input would.
    for (;;) {
        const std::size_t rest = input_length - result.read;
        const std::size_t room = output_length - result.written;
        const std::size_t slice =
            rest < room / mapping::kMapUtf8MaxGrowth ? rest : room / mapping::kMapUtf8MaxGrowth;
        const bool whole = slice == rest;
        if (!whole && slice == 0) {
            result.status = VANTREL_OUTPUT_FULL;
            return result;
        }
        mapping::Utf8Fault fault{};
        const mapping::Utf8MapResult r =
            mapping::map_utf8(internal, unit == VANTREL_BY_PHRASE, in + result.read, slice,
                             output + result.written, whole ? more != 0 : true,
                             mode == VANTREL_REPLACE, &fault);
        result.written += r.written;
        result.replaced += r.replaced;
        if (r.fault) {
            // The malformed sequence's length: its maximal subpart, or the
            // rest of the text when the end cuts it.
            const unsigned char* const p = in + result.read + r.consumed;
            const std::size_t left = input_length - result.read - r.consumed;
            const codec::standard::utf8_char c = codec::standard::read_utf8(p, left);
            const std::size_t length = c.length < 0 ? static_cast<std::size_t>(-c.length) : left;
            if (bad != nullptr) {
                *bad = vantrel_bad_input{};
                bad->status = VANTREL_MALFORMED;
                bad->encoding = VANTREL_ENCODING_UTF8;
                bad->offset = position + result.read + r.consumed;
                bad->length = length;
                std::memcpy(bad->bytes, fault.bytes, sizeof bad->bytes);
                bad->byte_count = fault.byte_count;
            }
            result.read += r.consumed + length;
            result.status = VANTREL_MALFORMED;
            return result;
        }
        result.read += r.consumed;
        if (whole) return result;
        if (r.consumed == 0) {
            result.status = VANTREL_OUTPUT_FULL;
            return result;
        }
    }
}

std::size_t vantrel_map_utf8_max_output_length(std::size_t input_length) {
    return input_length > SIZE_MAX / mapping::kMapUtf8MaxGrowth
               ? SIZE_MAX
               : mapping::kMapUtf8MaxGrowth * input_length;
}

std::uint32_t vantrel_version(void) {
    return VANTREL_VERSION_MAJOR * 1000000u + VANTREL_VERSION_MINOR * 1000u +
           VANTREL_VERSION_PATCH;
}

const char* vantrel_version_string(void) {
#define VANTREL_TEXT_(x) #x
#define VANTREL_TEXT(x) VANTREL_TEXT_(x)
    return VANTREL_TEXT(VANTREL_VERSION_MAJOR) "." VANTREL_TEXT(
        VANTREL_VERSION_MINOR) "." VANTREL_TEXT(VANTREL_VERSION_PATCH);
#undef VANTREL_TEXT
#undef VANTREL_TEXT_
}

}  // extern "C"
