// SPDX-License-Identifier: Apache-2.0
// Character by character mapping in place, behind GB2312ToGBK and
// GBKToGB2321.
#include "script/script_map.h"

#include <cstdint>
#include <cstring>

#include "codec/kernels.h"
#include "script/pair_starts.h"
#include "script/walk_steps.h"

namespace vantrel {
namespace script {
void map_characters(ScriptMapping mapping, unsigned char* text, std::size_t length) noexcept {
    const std::uint16_t* const table = platform::character_table(mapping);
    unsigned char* p = text;
    unsigned char* const end = text + length;
    // A level's kernel for the long run of the text, where it has one.
    if (codec::active_kernels.map_characters_long != nullptr) {
        p = codec::active_kernels.map_characters_long(table, p, end);
    }
    // A block at a time while a character starting at its last byte has its
    // trail before end: the characters of the block are found at once and
    // mapped in one loop over them, whatever the mix of ASCII and Han.
    while (static_cast<std::size_t>(end - p) > kBlockBytes) {
        const std::uint64_t leads = lead_range_mask(p);
        if (leads == 0) {
            p += kBlockBytes;
            continue;
        }
        std::uint64_t starts = pair_starts(leads);
        // A character at the last byte ends in the next block.
        const std::size_t step = kBlockBytes + static_cast<std::size_t>(starts >> 63);
        do {
            unsigned char* const c = p + __builtin_ctzll(starts);
            store_pair(c, table[(c[0] - 0x81u) * 256u + c[1]]);
            starts &= starts - 1;
        } while (starts != 0);
        p += step;
    }
    while (end - p >= 2) {
        const unsigned lead = *p;
        if (lead - 0x81u < 0x7Eu) {  // a lead byte 0x81-0xFE
            store_pair(p, table[(lead - 0x81u) * 256u + p[1]]);
            p += 2;
        } else {  // ASCII, and 0x80 and 0xFF, single-byte characters
            ++p;
        }
    }
    // A last byte stays: ASCII, or a lead without a trail.
}

namespace {

// The exports find the terminator first (the C library's search is faster
// than any byte walk), then map what is before it; the terminator and every
// byte after it are neither read nor written.
int map_terminated(ScriptMapping mapping, char* text) noexcept {
    map_characters(mapping, reinterpret_cast<unsigned char*>(text), std::strlen(text));
    return 0;
}

}  // namespace

int to_traditional(char* text) noexcept {
    return map_terminated(ScriptMapping::to_traditional, text);
}

int to_simplified(char* text) noexcept {
    return map_terminated(ScriptMapping::to_simplified, text);
}

}  // namespace script
}  // namespace vantrel
