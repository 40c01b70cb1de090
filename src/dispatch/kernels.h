// SPDX-License-Identifier: Apache-2.0
// The converters' kernels and their registry, the one dispatch point.
//
// A kernel is a loop that has versions for several instruction-set levels
// (dispatch/cpu_features.h): plain, avx2, avx512. Each version is a function
// named for its kernel and level (utf8_to_gbk_long_avx2) in the folder of
// its level (src/plain, src/avx2, src/avx512), and one entry of the
// registry, kVariants in dispatch/registry.cpp: name, level, the processor
// features it needs beyond its level, and the function. The dispatch table,
// the choice of a lower version where a processor lacks a feature, the
// tests that run every version and the variants benchmark all read that
// list; adding a version is one entry there and its own file.
//
// The table `active_kernels` is chosen once when the library is loaded: the
// highest level the processor runs, or a lower one named by the environment
// variable VANTREL_ISA (plain, avx2 or avx512; a level the processor lacks,
// or any other value, is ignored); on a processor family where a version
// measured slower than a lower one, the lower one. The versions of a kernel give the same
// results and differ only in speed. A version is kept only where it
// measured faster than the plain one (bench/README.md).
#ifndef VANTREL_DISPATCH_KERNELS_H
#define VANTREL_DISPATCH_KERNELS_H

#include <cstddef>
#include <cstdint>

#include "dispatch/cpu_features.h"
#include "generic/visibility.h"
#include "standard/kernel.h"

namespace vantrel {
namespace codec {

// Where a conversion has got to: the next input byte and output byte.
struct Cursor {
    const unsigned char* p;
    unsigned char* o;
};

// The kernels' function types.
//
// A long-text loop of the legacy converters: from p (at a character) to
// end, writing at o, while enough input remains (the kernel says how much);
// returns where it stopped, at a character.
using LongLoop = Cursor(const unsigned char* p, const unsigned char* end, unsigned char* o);
// The mapping in place (mapping/script_map.h) of the text from p (at a
// character) while more than 64 bytes remain before end, with the mapping's
// table; returns where it stopped, at a character.
using MapLoop = unsigned char*(const std::uint16_t* table, unsigned char* p,
                               const unsigned char* end);
// The blocks of the mapping by phrase (mapping/phrase_map.cpp): `blocks`
// 64-byte blocks from p (at a character), mapped character by character
// with `characters` (a dictionary's characters_and_followers) into out
// (the text is only read; a character at the last byte of the last block
// takes out[64 * blocks] too), and for block b: bit i of starts[b] set
// when a double-byte character starts at its byte i, bit i of
// candidates[b] when, besides, the character after it is double-byte and
// the place may start a phrase that changes the text: its next character's
// bit is set in its mask, or it is the block's last character, and it
// passes `filter` (2^bits buckets, as tables::may_change reads them).
// Reads the 64 bytes after the last block.
using PhraseBlockLoop = void(const std::uint32_t* characters, const std::uint32_t* filter,
                             unsigned bits, const unsigned char* p, std::size_t blocks,
                             unsigned char* out, std::uint64_t* starts,
                             std::uint64_t* candidates);
// A whole legacy UTF-8 to GBK call, counted (as UTF_8ToGB2312 takes it) or
// terminated (as UTF_8ToGBK takes it, input first): the short texts' paths
// and the way to the long texts' loop. The exports jump straight to them.
using CountedTextCall = int(unsigned char* out, const unsigned char* in, int length);
using TerminatedTextCall = int(const unsigned char* in, unsigned char* out);
// The validating loops (standard/kernel.h): bytes to bytes, GBK to UTF-16,
// UTF-16 to GBK.
using ByteLoop = standard::kernel_fn<unsigned char, unsigned char>;
using DecodeUtf16Loop = standard::kernel_fn<unsigned char, char16_t>;
using EncodeUtf16Loop = standard::kernel_fn<char16_t, unsigned char>;

// The kernels.
enum class Kernel : unsigned {
    // GBK to the legacy UTF-8 form while at least 64 input bytes remain.
    // Stores up to 64 bytes past o wherever it stands, all inside the
    // output that the rest of the text writes. (LongLoop)
    gbk_to_utf8_long,
    // Byte pairs to UTF-16 units while at least 32 input bytes remain,
    // writing exactly the units of the pairs it takes. (LongLoop)
    gbk_to_utf16_long,
    // The character-by-character mapping in place. (MapLoop)
    map_characters_long,
    // UTF-8 (legacy form) to GBK while at least 64 input bytes remain.
    // (LongLoop)
    utf8_to_gbk_long,
    // Standard UTF-8 to GBK, validating (standard::utf8_to_gbk, which calls
    // it for texts of more than 64 bytes). (ByteLoop)
    standard_utf8_to_gbk,
    // GBK to standard UTF-8, validating (standard::gbk_to_utf8). (ByteLoop)
    standard_gbk_to_utf8,
    // GBK to UTF-16, validating (standard::gbk_to_utf16). (DecodeUtf16Loop)
    standard_gbk_to_utf16,
    // UTF-16 to GBK, validating (standard::utf16_to_gbk). (EncodeUtf16Loop)
    standard_utf16_to_gbk,
    // The same four for GB18030: the loops of the four above set to that
    // code (standard/codes.h). (ByteLoop, DecodeUtf16Loop, ByteLoop,
    // EncodeUtf16Loop)
    gb18030_to_utf8,
    gb18030_to_utf16,
    utf8_to_gb18030,
    utf16_to_gb18030,
    // The blocks of the mapping by phrase: mapped by character, and the
    // places found where the mapping by phrase may differ. (PhraseBlockLoop)
    phrase_blocks,
    // The legacy UTF-8 to GBK calls, whole: their short texts (fewer than
    // 64 bytes) and the choice of the long texts' way, which is the same
    // at every level. (CountedTextCall, TerminatedTextCall)
    utf8_to_gbk_text,
    terminated_utf8_to_gbk_text,
};
constexpr std::size_t kKernelCount = 15;

constexpr std::size_t index_of(Kernel k) { return static_cast<std::size_t>(k); }

// A version's function: the member of its kernel's type is set, the others
// are null.
struct KernelFunction {
    LongLoop* long_loop = nullptr;
    MapLoop* map_loop = nullptr;
    ByteLoop* byte_loop = nullptr;
    DecodeUtf16Loop* decode_utf16_loop = nullptr;
    EncodeUtf16Loop* encode_utf16_loop = nullptr;
    PhraseBlockLoop* phrase_block_loop = nullptr;
    CountedTextCall* counted_text_call = nullptr;
    TerminatedTextCall* terminated_text_call = nullptr;

    constexpr KernelFunction() = default;
    constexpr KernelFunction(LongLoop* f) : long_loop(f) {}
    constexpr KernelFunction(MapLoop* f) : map_loop(f) {}
    constexpr KernelFunction(ByteLoop* f) : byte_loop(f) {}
    constexpr KernelFunction(DecodeUtf16Loop* f) : decode_utf16_loop(f) {}
    constexpr KernelFunction(EncodeUtf16Loop* f) : encode_utf16_loop(f) {}
    constexpr KernelFunction(PhraseBlockLoop* f) : phrase_block_loop(f) {}
    constexpr KernelFunction(CountedTextCall* f) : counted_text_call(f) {}
    constexpr KernelFunction(TerminatedTextCall* f) : terminated_text_call(f) {}
};

// Processor features a version may need beyond its level (CpuFeatures).
enum Feature : unsigned {
    kFastPext = 1u << 0,  // PEXT in hardware
    kVbmi = 1u << 1,      // AVX512_VBMI
    kVbmi2 = 1u << 2,     // AVX512_VBMI2
};

// The features of CpuFeatures as Feature bits.
unsigned feature_bits(const CpuFeatures& features);

// Processor families on which a version can be passed over: where it
// measured slower than a lower version of its kernel, or than a version of
// its own level for that family alone (bench/README.md), the choice made at
// load takes that one instead. Tests, fuzzers and the variants benchmark
// still run it there (kernels_for, dispatch/targets.h).
enum Family : unsigned {
    kAmdZen = 1u << 0,
};

// The family bits of a processor.
unsigned family_bits(const CpuFeatures& features);

// One version of a kernel: an entry of the registry.
struct Variant {
    Kernel kernel;
    const char* name;   // the kernel's name; the function's is name_level
    Isa level;
    unsigned features;  // Feature bits it needs beyond its level
    KernelFunction function;
    unsigned slower_on = 0;  // Family bits where another version is chosen
    // Family bits of the processors this version is for alone (its name
    // then ends in _zen): there it is chosen at its level in place of the
    // version for the others, which is slower there; 0: for every family.
    unsigned only_on = 0;
};

// Every version of every kernel, in the order of the registry.
struct VariantList {
    const Variant* first;
    std::size_t count;
    const Variant* begin() const { return first; }
    const Variant* end() const { return first + count; }
};
VariantList variants();

// A dispatch table: the version of each kernel that runs, and its function
// (a copy, for the call). A kernel with no version at or below the table's
// level has a null version and function: the converter's own loop then
// does all of the text.
struct Kernels {
    Isa isa;  // the level the table was chosen for
    const Variant* variant[kKernelCount];
    KernelFunction function[kKernelCount];

    LongLoop* long_loop(Kernel k) const { return function[index_of(k)].long_loop; }
    MapLoop* map_loop(Kernel k) const { return function[index_of(k)].map_loop; }
    PhraseBlockLoop* phrase_block_loop(Kernel k) const {
        return function[index_of(k)].phrase_block_loop;
    }
    ByteLoop* byte_loop(Kernel k) const { return function[index_of(k)].byte_loop; }
    DecodeUtf16Loop* decode_utf16_loop(Kernel k) const {
        return function[index_of(k)].decode_utf16_loop;
    }
    EncodeUtf16Loop* encode_utf16_loop(Kernel k) const {
        return function[index_of(k)].encode_utf16_loop;
    }
    CountedTextCall* counted_text_call(Kernel k) const {
        return function[index_of(k)].counted_text_call;
    }
    TerminatedTextCall* terminated_text_call(Kernel k) const {
        return function[index_of(k)].terminated_text_call;
    }
};

// The table the converters use. Holds the plain kernels until the library's
// load-time initialisation replaces it, so a call made before that is
// still right.
extern Kernels active_kernels VANTREL_HIDDEN;

// The table for a level, on this processor: each kernel's version for the
// highest level up to `isa` whose features the processor has, as the
// processor families `family` choose it (0: the versions for every family,
// none passed over). `isa` above what the processor runs is lowered to it.
// Every version the processor runs is in the table of its own level and
// family (its only_on): tests run them all.
Kernels kernels_for(Isa isa, unsigned family = 0);

// The table chosen at load for a level: kernels_for(isa, the family bits of
// this processor).
Kernels chosen_kernels_for(Isa isa);

// The highest level this processor runs, read once.
Isa supported_isa();

// Whether this processor runs the version v (its level and features).
bool runs(const Variant& v);

// The level named by a value of VANTREL_ISA, or the highest (avx512) for a
// null pointer or a value that names no level.
Isa isa_named(const char* value);

// Replaces the active table by kernels_for(isa). For tests and the
// benchmark, which run every version in one process; not for use while
// another thread converts.
void use_kernels_for(Isa isa, unsigned family = 0);

// The plain level's validating loops, which the converters call directly
// for texts of up to 64 elements at every level.
ByteLoop standard_utf8_to_gbk_plain;
ByteLoop standard_gbk_to_utf8_plain;
DecodeUtf16Loop standard_gbk_to_utf16_plain;
EncodeUtf16Loop standard_utf16_to_gbk_plain;
ByteLoop gb18030_to_utf8_plain;
DecodeUtf16Loop gb18030_to_utf16_plain;
ByteLoop utf8_to_gb18030_plain;
EncodeUtf16Loop utf16_to_gb18030_plain;

}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_DISPATCH_KERNELS_H
