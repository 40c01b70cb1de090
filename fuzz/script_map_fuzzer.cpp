// SPDX-License-Identifier: Apache-2.0
// GB2312ToGBK and GBKToGB2321 on a terminated text, each on its own copy of
// exactly strlen + 1 bytes.
//
// Input: the text, cut at its first zero byte.
//
// Checks: the result is 0; the length and the terminator stay; the walk of
// code page 936 characters (a lead byte 0x81-0xFE with a valid trail byte is
// one character, every other byte one by itself) finds each double-byte
// character replaced by a double-byte character and every other byte
// unchanged; and each double-byte character maps as it does alone, so no
// neighbour changes how a character maps.
//
// The mapping by phrase, on the whole input (zero bytes included), in an
// exact buffer: every byte is walked; the text keeps its length; at every
// double-byte character of the input the result holds a double-byte
// character and every other byte is unchanged (equal width); and the input
// mapped in two or three chunks, with the bytes each call keeps back given
// again, equals the input mapped in one call.
//
// The UTF-8 walk, on the whole input read as UTF-8 (bad input replaced), by
// phrase and by character: cut in two chunks anywhere, with the bytes each
// call keeps back given again, it writes what one call writes; and under
// the strict reading it stops exactly where the first bad input is.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Vantrel.h"
#include "fuzz_support.h"
#include "mapping/script_map.h"
#include "mapping/utf8_script_map.h"

using vantrel_fuzz::ExactBuffer;

namespace {

void check_mapping(int (*map)(char*), const char* text, std::size_t n) {
    ExactBuffer copy(n + 1);
    if (n != 0) std::memcpy(copy.get(), text, n);
    copy.get()[n] = 0;
    const int result = map(copy.get());
    FUZZ_CHECK(result == 0);
    FUZZ_CHECK(copy.at(n) == 0);

    const auto* in = reinterpret_cast<const unsigned char*>(text);
    std::size_t j = 0;
    while (j < n) {
        if (j + 1 < n && vantrel_fuzz::is_valid_pair(in[j], in[j + 1])) {
            FUZZ_CHECK(vantrel_fuzz::is_valid_pair(copy.at(j), copy.at(j + 1)));
            ExactBuffer alone(3, 0);
            std::memcpy(alone.get(), text + j, 2);
            FUZZ_CHECK(map(alone.get()) == 0);
            FUZZ_CHECK(alone.at(0) == copy.at(j) && alone.at(1) == copy.at(j + 1) &&
                       alone.at(2) == 0);
            j += 2;
        } else {
            FUZZ_CHECK(copy.at(j) == in[j]);
            ++j;
        }
    }
}

using vantrel::mapping::ScriptMapping;

// Maps `text` by phrase in chunks that end at `cuts`, as a caller that reads
// its input piece by piece does.
std::string map_in_chunks(ScriptMapping mapping, const unsigned char* text, std::size_t n,
                          std::size_t first_cut, std::size_t second_cut) {
    const std::size_t cuts[] = {first_cut, second_cut, n};
    std::string out, pending;
    std::size_t from = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t to = cuts[i] < from ? from : cuts[i];
        pending.append(reinterpret_cast<const char*>(text) + from, to - from);
        from = to;
        const bool more = i < 2;
        ExactBuffer chunk(pending.data(), pending.size());
        const std::size_t done = vantrel::mapping::map_phrases(
            mapping, reinterpret_cast<unsigned char*>(chunk.get()), chunk.size(), more);
        FUZZ_CHECK(done <= pending.size());
        FUZZ_CHECK(more || done == pending.size());
        const std::size_t window = vantrel::mapping::max_phrase_bytes(mapping);
        FUZZ_CHECK(!more || pending.size() < window || done >= pending.size() - window);
        // What is kept back is untouched.
        FUZZ_CHECK(std::memcmp(chunk.get() + done, pending.data() + done,
                               pending.size() - done) == 0);
        out.append(chunk.get(), done);
        pending.erase(0, done);
    }
    return out;
}

void check_phrases(ScriptMapping mapping, const unsigned char* in, std::size_t n) {
    ExactBuffer copy(in, n);
    auto* out = reinterpret_cast<unsigned char*>(copy.get());
    FUZZ_CHECK(vantrel::mapping::map_phrases(mapping, out, n) == n);
    std::size_t j = 0;
    while (j < n) {
        if (in[j] >= 0x81 && in[j] <= 0xFE && j + 1 < n) {
            // A lead byte is taken with the byte after it, character or not.
            if (vantrel_fuzz::is_valid_pair(in[j], in[j + 1])) {
                FUZZ_CHECK(vantrel_fuzz::is_valid_pair(out[j], out[j + 1]));
            } else {
                FUZZ_CHECK(out[j] == in[j] && out[j + 1] == in[j + 1]);
            }
            j += 2;
        } else {
            FUZZ_CHECK(out[j] == in[j]);
            ++j;
        }
    }
    if (n == 0) return;
    const std::string whole(copy.get(), n);
    FUZZ_CHECK(map_in_chunks(mapping, in, n, in[0] % (n + 1), n / 2 + in[n - 1] % (n / 2 + 1)) ==
               whole);
}

void check_utf8(ScriptMapping mapping, bool by_phrase, const unsigned char* in, std::size_t n) {
    ExactBuffer exact(in, n);
    const auto* text = reinterpret_cast<const unsigned char*>(exact.get());
    std::string whole;
    vantrel::mapping::Utf8Fault fault{};
    const auto all =
        vantrel::mapping::map_utf8(mapping, by_phrase, text, n, whole, false, true, &fault);
    FUZZ_CHECK(all.consumed == n && !all.fault);
    if (n == 0) return;
    const std::size_t cut = in[0] % (n + 1);
    std::string out;
    const auto first =
        vantrel::mapping::map_utf8(mapping, by_phrase, text, cut, out, true, true, &fault);
    FUZZ_CHECK(first.consumed <= cut && cut - first.consumed < 64);
    std::string rest(reinterpret_cast<const char*>(text) + first.consumed, n - first.consumed);
    ExactBuffer second(rest.data(), rest.size());
    const auto last = vantrel::mapping::map_utf8(
        mapping, by_phrase, reinterpret_cast<const unsigned char*>(second.get()), rest.size(), out,
        false, true, &fault);
    FUZZ_CHECK(last.consumed == rest.size());
    FUZZ_CHECK(out == whole);
    // Strict: the output up to the first bad input is the replacing walk's
    // output up to there.
    std::string strict;
    const auto s = vantrel::mapping::map_utf8(mapping, by_phrase, text, n, strict, false, false,
                                             &fault);
    FUZZ_CHECK(s.fault == (all.replaced != 0));
    FUZZ_CHECK(!s.fault || (fault.offset == s.consumed && fault.byte_count >= 1 &&
                            fault.byte_count <= 4));
    FUZZ_CHECK(whole.compare(0, strict.size(), strict) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t n = 0;
    while (n < size && text[n] != 0) ++n;
    check_mapping(GB2312ToGBK, text, n);
    check_mapping(GBKToGB2321, text, n);
    check_phrases(ScriptMapping::to_traditional, data, size);
    check_phrases(ScriptMapping::to_simplified, data, size);
    check_utf8(ScriptMapping::to_traditional, true, data, size);
    check_utf8(ScriptMapping::to_simplified, true, data, size);
    check_utf8(ScriptMapping::to_traditional, false, data, size);
    return 0;
}
