// SPDX-License-Identifier: Apache-2.0
// The simplified <-> traditional functions of vantrel.hpp: thin wrappers over
// the code page 936 walks and the UTF-8 walk of src/mapping/. Malformed UTF-8
// under on_error::fail is reported, not thrown: the header's inline functions
// throw encoding_error in the caller's module.
#include <cstdio>
#include <string>

#include "mapping/script_map.h"
#include "mapping/utf8_script_map.h"
#include "modern/bad_input_text.h"
#include "vantrel.hpp"

namespace vantrel {
namespace {

mapping::ScriptMapping to_internal(script_mapping mapping) {
    return mapping == script_mapping::s2t ? mapping::ScriptMapping::to_traditional
                                          : mapping::ScriptMapping::to_simplified;
}

std::string describe(const mapping::Utf8Fault& fault, std::size_t offset) {
    char where[32];
    std::snprintf(where, sizeof where, " at byte %zu", offset);
    return bad_input_text(input_kind::utf8, false, 0, fault.bytes, fault.byte_count) + where;
}

}  // namespace

std::size_t map_gbk_in_place(script_mapping mapping, char* text, std::size_t length,
                             map_unit unit, bool more) noexcept {
    auto* bytes = reinterpret_cast<unsigned char*>(text);
    if (unit == map_unit::phrase) {
        return mapping::map_phrases(to_internal(mapping), bytes, length, more);
    }
    mapping::map_characters(to_internal(mapping), bytes, length);
    if (!more) return length;
    // A lead byte at the end waits for its trail: find where the walk's last
    // character starts, going back over the bytes that can only be trails.
    std::size_t k = length;
    while (k > 0 && bytes[k - 1] >= 0x81 && bytes[k - 1] <= 0xFE) --k;
    // bytes[k, length) are lead-range bytes after a byte that is none: the
    // walk takes them two by two, so an odd count ends with a lone lead.
    return (length - k) % 2 == 1 ? length - 1 : length;
}

std::string map_gbk(script_mapping mapping, std::string_view gbk, map_unit unit) {
    std::string out(gbk);
    if (!out.empty()) map_gbk_in_place(mapping, &out[0], out.size(), unit, false);
    return out;
}

utf8_script_mapper::utf8_script_mapper(script_mapping mapping, map_unit unit,
                                       on_error mode) noexcept
    : mapping_(mapping), unit_(unit), mode_(mode), position_(0) {}

namespace detail {

// Behind map_utf8 and utf8_script_mapper::map, which throw encoding_error
// from the header when `f` reports a malformed sequence.
std::size_t map_utf8_chunk(script_mapping mapping, map_unit unit, on_error mode,
                           std::size_t position, std::string_view input, std::string& output,
                           bool more, failure& f) {
    f.offset = 0;
    f.message[0] = '\0';
    mapping::Utf8Fault fault{};
    const mapping::Utf8MapResult r = mapping::map_utf8(
        to_internal(mapping), unit == map_unit::phrase,
        reinterpret_cast<const unsigned char*>(input.data()), input.size(), output, more,
        mode == on_error::replace, &fault);
    if (r.fault) {
        f.offset = position + fault.offset;
        const std::string message = describe(fault, f.offset);
        std::snprintf(f.message, sizeof f.message, "%s", message.c_str());
    }
    return r.consumed;
}

}  // namespace detail
}  // namespace vantrel
