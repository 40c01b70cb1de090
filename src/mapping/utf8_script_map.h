// SPDX-License-Identifier: Apache-2.0
// Simplified <-> traditional mapping of standard UTF-8 text: the characters
// that code page 936 holds as double-byte characters are mapped as the code
// page 936 walks map them (by phrase or by character), except that a
// counterpart the code page lacks is written as OpenCC has it (騧 -> 䯄);
// every other character passes through unchanged.
#ifndef VANTREL_MAPPING_UTF8_SCRIPT_MAP_H
#define VANTREL_MAPPING_UTF8_SCRIPT_MAP_H

#include <cstddef>
#include <string>

#include "mapping/script_map.h"

namespace vantrel {
namespace mapping {

// The first malformed sequence, when the walk stops at it.
struct Utf8Fault {
    std::size_t offset;      // of its first byte in the input
    unsigned char bytes[4];  // its bytes, and the byte that ended it when that byte is why
    unsigned char byte_count;
};

struct Utf8MapResult {
    std::size_t consumed;  // input bytes whose result is appended to the output
    std::size_t replaced;  // malformed sequences written as U+FFFD
    bool fault;            // stopped at a malformed sequence (not replacing)
    std::size_t written;   // output bytes written
};

// The most output bytes per input byte: a malformed byte becomes the three
// bytes of U+FFFD; every character grows less (a three-byte character into
// a four-byte one at most).
constexpr std::size_t kMapUtf8MaxGrowth = 3;

// Maps `length` bytes of UTF-8 at `in` and appends the result to `out`.
// Malformed input (read as the modern interface reads UTF-8: maximal
// subparts) is written as U+FFFD when `replace`, and otherwise stops the
// walk: `fault` is set, `*fault_info` describes it and `consumed` is its
// offset (the output holds everything before it). With `more`, text follows:
// the walk stops before a character cut by the end and before the
// characters whose mapping text after them could change (at most the
// longest phrase less one character), and `consumed` says where; the caller
// gives the rest again, followed by the next chunk.
Utf8MapResult map_utf8(ScriptMapping mapping, bool by_phrase, const unsigned char* in,
                       std::size_t length, std::string& out, bool more, bool replace,
                       Utf8Fault* fault_info);

// The same, writing the result at `out`, which has room for
// kMapUtf8MaxGrowth * length bytes; `written` says how many it holds.
Utf8MapResult map_utf8(ScriptMapping mapping, bool by_phrase, const unsigned char* in,
                       std::size_t length, char* out, bool more, bool replace,
                       Utf8Fault* fault_info);

}  // namespace mapping
}  // namespace vantrel

#endif  // VANTREL_MAPPING_UTF8_SCRIPT_MAP_H
