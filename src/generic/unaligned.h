// SPDX-License-Identifier: Apache-2.0
// Unaligned loads and stores of small words, in the machine's byte order.
// memcpy compiles to a single move on every target that allows unaligned
// access, and is correct on those that do not.
#ifndef VANTREL_GENERIC_UNALIGNED_H
#define VANTREL_GENERIC_UNALIGNED_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vantrel {
namespace codec {

// The machine's byte order: the library's one test of it.
constexpr bool kLittleEndian =
#if defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    false;
#else
    true;
#endif

inline std::uint16_t load_u16(const unsigned char* p) {
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The two bytes at p as first << 8 | second, whatever the machine's order.
inline std::uint16_t load_be16(const unsigned char* p) {
    const std::uint16_t v = load_u16(p);
    return kLittleEndian ? static_cast<std::uint16_t>(v << 8 | v >> 8) : v;
}

// The same as a table index. On x86-64 the bytes are swapped in place after
// a zero-extending load: GCC and Clang zero-extend a 16-bit rotation's
// result once more, an instruction on every pair of a GBK decoder's path.
inline std::size_t load_be16_index(const unsigned char* p) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    std::size_t v = load_u16(p);
    __asm__("rolw $8, %w0" : "+r"(v));
    return v;
#else
    return load_be16(p);
#endif
}

inline std::uint32_t load_u32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint64_t load_u64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store_u16(unsigned char* p, std::uint16_t v) { std::memcpy(p, &v, sizeof v); }

// Stores v as its high byte then its low byte, whatever the machine's order.
inline void store_be16(unsigned char* p, std::uint16_t v) {
    store_u16(p, kLittleEndian ? static_cast<std::uint16_t>(v << 8 | v >> 8) : v);
}
inline void store_u32(unsigned char* p, std::uint32_t v) { std::memcpy(p, &v, sizeof v); }
inline void store_u64(unsigned char* p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }

}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_GENERIC_UNALIGNED_H
