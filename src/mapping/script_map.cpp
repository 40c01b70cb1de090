// SPDX-License-Identifier: Apache-2.0
// Character by character mapping in place, behind GB2312ToGBK and
// GBKToGB2321.
#include "mapping/script_map.h"

#include <cstdint>
#include <cstring>

#include "dispatch/kernels.h"
#include "mapping/pair_starts.h"
#include "mapping/walk_steps.h"

namespace vantrel {
namespace mapping {
namespace {

// Maps text[0, length) and returns where it stopped: at the end, or at a
// last lead byte whose trail lies past it (left as it is).
unsigned char* map_characters_until(const std::uint16_t* table, unsigned char* text,
                                    std::size_t length) noexcept {
    unsigned char* p = text;
    unsigned char* const end = text + length;
    // A level's kernel for the long run of the text, where it has one.
    codec::MapLoop* const long_loop =
        codec::active_kernels.map_loop(codec::Kernel::map_characters_long);
    if (long_loop != nullptr && length > kBlockBytes) {
        p = long_loop(table, p, end);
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
    // A last byte: ASCII (done), or a lead without a trail.
    return p < end && *p - 0x81u < 0x7Eu ? p : end;
}

}  // namespace

void map_characters(ScriptMapping mapping, unsigned char* text, std::size_t length) noexcept {
    map_characters_until(tables::character_table(mapping), text, length);
}

namespace {

// One pass: the terminator is looked for a window at a time, and each
// window is mapped while it is in the cache (a whole-text strlen first read
// a text of several MB twice from memory). memchr stops at the terminator:
// the terminator and every byte after it are neither read nor written. A
// character cut by a window's end starts the next window.
int map_terminated(ScriptMapping mapping, char* text) noexcept {
    constexpr std::size_t kWindow = 4096;
    const std::uint16_t* const table = tables::character_table(mapping);
    auto* p = reinterpret_cast<unsigned char*>(text);
    for (;;) {
        const void* zero = std::memchr(p, 0, kWindow);
        if (zero != nullptr) {
            const auto* const stop = static_cast<const unsigned char*>(zero);
            map_characters_until(table, p, static_cast<std::size_t>(stop - p));
            return 0;
        }
        p = map_characters_until(table, p, kWindow);
    }
}

}  // namespace

int to_traditional(char* text) noexcept {
    return map_terminated(ScriptMapping::to_traditional, text);
}

int to_simplified(char* text) noexcept {
    return map_terminated(ScriptMapping::to_simplified, text);
}

}  // namespace mapping
}  // namespace vantrel
