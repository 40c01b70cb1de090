// SPDX-License-Identifier: Apache-2.0
// Character by character mapping in place, behind GB2312ToGBK and
// GBKToGB2321.
#include "script/script_map.h"

#include <cstdint>
#include <cstring>

#include "script/walk_steps.h"

namespace vantrel {
namespace script {
void map_characters(ScriptMapping mapping, unsigned char* text, std::size_t length) noexcept {
    const std::uint16_t* const table = platform::character_table(mapping);
    unsigned char* p = text;
    unsigned char* const end = text + length;
    while (end - p >= 2) {
        if (*p < 0x80) {
            p = skip_ascii(p, end);
            continue;
        }
        // Han text: four characters per step while the bytes at even offsets
        // are all lead bytes.
        while (end - p >= 8) {
            const std::uint64_t word = load8(p);
            if (!four_leads(word)) break;
            store8(p, map_four(table, word));
            p += 8;
        }
        if (end - p < 2) break;
        const unsigned lead = *p;
        if (lead < 0x80) continue;
        if (lead == 0x80 || lead == 0xFF) {  // single-byte characters
            ++p;
            continue;
        }
        store_pair(p, table[(lead - 0x81u) * 256u + p[1]]);
        p += 2;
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
