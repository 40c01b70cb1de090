// SPDX-License-Identifier: Apache-2.0
// Shared pieces of the fuzz harnesses: heap buffers of an exact size, so that
// AddressSanitizer reports a single byte read or written past what the
// contract allows, and a check that aborts so the fuzzer records the input.
#ifndef VANTREL_FUZZ_FUZZ_SUPPORT_H
#define VANTREL_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#define FUZZ_CHECK(cond)                                                          \
    do {                                                                          \
        if (!(cond)) {                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
                         #cond);                                                  \
            std::abort();                                                         \
        }                                                                         \
    } while (0)

namespace vantrel_fuzz {

// A heap block of exactly `size` bytes (possibly none), filled with `fill`.
class ExactBuffer {
public:
    explicit ExactBuffer(std::size_t size, unsigned char fill = 0xA5)
        : bytes_(new char[size]), size_(size) {
        if (size != 0) std::memset(bytes_.get(), fill, size);
    }
    ExactBuffer(const void* data, std::size_t size) : bytes_(new char[size]), size_(size) {
        if (size != 0) std::memcpy(bytes_.get(), data, size);
    }

    char* get() { return bytes_.get(); }
    const char* get() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    unsigned char at(std::size_t k) const { return static_cast<unsigned char>(bytes_[k]); }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

// Counts outside 1..INT_MAX that callers may pass; picked by a fuzz byte.
constexpr int kNonPositiveLengths[] = {0, -1, -2, -3, -4, -5, -8, -65536, -2147483647 - 1};

inline int non_positive_length(unsigned char selector) {
    constexpr std::size_t n = sizeof kNonPositiveLengths / sizeof kNonPositiveLengths[0];
    return kNonPositiveLengths[selector % n];
}

// A pair of code page 936 bytes that forms one double-byte character.
inline bool is_valid_pair(unsigned char lead, unsigned char trail) {
    return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

}  // namespace vantrel_fuzz

#endif  // VANTREL_FUZZ_FUZZ_SUPPORT_H
