// SPDX-License-Identifier: Apache-2.0
// The GB18030 conversion loops: runs of ASCII copied as they are, every
// other character through the steps of standard/gb18030.h.
#include "standard/gb18030.h"

namespace vantrel {
namespace codec {
namespace standard {
namespace {

// Writes a code point as UTF-8 or UTF-16 if it fits; returns the elements
// written or 0.
int put(unsigned char* out, unsigned char* out_end, char32_t cp) {
    // The byte count is found before anything is written, so a code point that does not fit writes
    // nothing and `out` stays at the character the caller resumes from; one above U+FFFF always
    // takes 4 bytes.
    const int n = cp < 0x10000 ? utf8_length(static_cast<char16_t>(cp)) : 4;
    if (out_end - out < n) return 0;
    return write_utf8(out, cp);
}
// One unit below U+10000, else a surrogate pair: U+1F600 gives 0xF600 after subtracting 0x10000,
// so 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
int put(char16_t* out, char16_t* out_end, char32_t cp) {
    if (cp < 0x10000) {
        if (out == out_end) return 0;
        out[0] = static_cast<char16_t>(cp);
        return 1;
    }
    if (out_end - out < 2) return 0;
    out[0] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    return 2;
}

// Shared by both outputs. Each stop returns `in` at the first unread character and `out` past the
// last whole one, so a caller can call again with more input or room.
template <class Out>
kernel_result<unsigned char, Out> decode(const unsigned char* in, const unsigned char* end,
                                         Out* out, Out* out_end, bool replace) {
    std::size_t replaced = 0;
    while (in < end) {
        if (*in < 0x80) {  // a run of ASCII
            const std::size_t room = static_cast<std::size_t>(out_end - out);
            // Bounded by both the bytes left and the room; since in < end, n is 0 only when the
            // output is full.
            std::size_t n = static_cast<std::size_t>(end - in);
            if (n > room) n = room;
            if (n == 0) return {in, out, kernel_stop::output_full, replaced};
            std::size_t k = 0;
            while (k < n && in[k] < 0x80) {
                out[k] = static_cast<Out>(in[k]);
                ++k;
            }
            in += k;
            out += k;
            continue;
        }
        // With final false, a start that the end cuts short gives length 0 and a cut stop, so this
        // loop never replaces a trailing partial code itself.
        const gb18030_char c = read_gb18030(in, static_cast<std::size_t>(end - in), false);
        if (c.length == 0) return {in, out, kernel_stop::cut, replaced};
        // Stops before consuming, so `in` points at the bad sequence.
        if (c.length < 0 && !replace) return {in, out, kernel_stop::bad, replaced};
        const int n = put(out, out_end, c.length > 0 ? c.cp : kReplacementChar);
        if (n == 0) return {in, out, kernel_stop::output_full, replaced};
        out += n;
        // A bad sequence may consume fewer bytes than were looked at: 81 followed by 20 gives
        // length -1, so only 81 is replaced and 20 is read again as ASCII.
        if (c.length < 0) {
            ++replaced;
            in += -c.length;
        } else {
            in += c.length;
        }
    }
    return {in, out, kernel_stop::input_end, replaced};
}

// Writes the form of cp (or of U+FFFD for bad input) if it fits.
bool put_gb18030(unsigned char*& out, unsigned char* out_end, const unsigned char* form, int n) {
    if (out_end - out < n) return false;
    for (int k = 0; k < n; ++k) out[k] = form[k];
    out += n;
    return true;
}

}  // namespace

kernel_result<unsigned char, unsigned char> gb18030_to_utf8(const unsigned char* in,
                                                            const unsigned char* end,
                                                            unsigned char* out,
                                                            unsigned char* out_end, bool replace) {
    // Instantiates decode for UTF-8 output.
    return decode(in, end, out, out_end, replace);
}

kernel_result<unsigned char, char16_t> gb18030_to_utf16(const unsigned char* in,
                                                        const unsigned char* end, char16_t* out,
                                                        char16_t* out_end, bool replace) {
    // Instantiates decode for UTF-16 output.
    return decode(in, end, out, out_end, replace);
}

kernel_result<unsigned char, unsigned char> utf8_to_gb18030(const unsigned char* in,
                                                            const unsigned char* end,
                                                            unsigned char* out,
                                                            unsigned char* out_end, bool replace) {
    std::size_t replaced = 0;
    while (in < end) {
        if (*in < 0x80) {  // a run of ASCII
            std::size_t n = static_cast<std::size_t>(end - in);
            const std::size_t room = static_cast<std::size_t>(out_end - out);
            if (n > room) n = room;
            if (n == 0) return {in, out, kernel_stop::output_full, replaced};
            std::size_t k = 0;
            while (k < n && in[k] < 0x80) {
                out[k] = in[k];
                ++k;
            }
            in += k;
            out += k;
            continue;
        }
        // Same stops as decode: length 0 is a cut start, a negative length is a bad sequence of
        // -length bytes.
        const utf8_char c = read_utf8(in, static_cast<std::size_t>(end - in));
        if (c.length == 0) return {in, out, kernel_stop::cut, replaced};
        if (c.length < 0) {
            if (!replace) return {in, out, kernel_stop::bad, replaced};
            // The replacement is U+FFFD's four-byte form; if all four bytes do not fit, nothing is
            // written and the stop is output_full.
            if (!put_gb18030(out, out_end, kGb18030Replacement, 4)) {
                return {in, out, kernel_stop::output_full, replaced};
            }
            ++replaced;
            in += -c.length;
            continue;
        }
        // The form is built in a local buffer first so that a character that does not fit leaves
        // the output untouched.
        unsigned char form[4];
        const int n = write_gb18030(form, c.cp);
        if (!put_gb18030(out, out_end, form, n)) {
            return {in, out, kernel_stop::output_full, replaced};
        }
        in += c.length;
    }
    return {in, out, kernel_stop::input_end, replaced};
}

kernel_result<char16_t, unsigned char> utf16_to_gb18030(const char16_t* in, const char16_t* end,
                                                        unsigned char* out,
                                                        unsigned char* out_end, bool replace) {
    std::size_t replaced = 0;
    while (in < end) {
        const char16_t u = *in;
        // One unit at a time here, with no run copy as in the byte loops.
        if (u < 0x80) {
            if (out == out_end) return {in, out, kernel_stop::output_full, replaced};
            *out++ = static_cast<unsigned char>(u);
            ++in;
            continue;
        }
        char32_t cp = u;
        int length = 1;
        if (u >= 0xD800 && u <= 0xDFFF) {
            // Only a high surrogate as the last unit is a cut; a lone low surrogate at the end
            // falls to the unpaired branch.
            if (u <= 0xDBFF && end - in < 2) return {in, out, kernel_stop::cut, replaced};
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            if (u <= 0xDBFF && in[1] >= 0xDC00 && in[1] <= 0xDFFF) {
                cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (in[1] - 0xDC00u);
                length = 2;
            } else {  // an unpaired surrogate
                // A high surrogate not followed by a low one, or a low one on its own: one unit is
                // consumed and replaced, and the next unit is read again.
                if (!replace) return {in, out, kernel_stop::bad, replaced};
                if (!put_gb18030(out, out_end, kGb18030Replacement, 4)) {
                    return {in, out, kernel_stop::output_full, replaced};
                }
                ++replaced;
                ++in;
                continue;
            }
        }
        unsigned char form[4];
        const int n = write_gb18030(form, cp);
        if (!put_gb18030(out, out_end, form, n)) {
            return {in, out, kernel_stop::output_full, replaced};
        }
        in += length;
    }
    // Every unit was consumed; `replaced` counts the U+FFFD forms written.
    return {in, out, kernel_stop::input_end, replaced};
}

}  // namespace standard
}  // namespace codec
}  // namespace vantrel
