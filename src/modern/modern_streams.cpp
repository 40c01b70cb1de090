// SPDX-License-Identifier: Apache-2.0
// The streaming conversions of vantrel_c.h: what happens around the
// conversion loops of src/standard/ and the level folders. A character cut by a
// chunk's end is kept in the object's state and completed by the next
// call; a byte order mark at the start is skipped; bad input is replaced
// or reported with its offset in the whole input.
#include <algorithm>
#include <cstring>

#include "c_api/streams.h"
#include "generic/code_layout.h"
#include "standard/converters.h"
#include "standard/gb18030.h"
#include "standard/kernel.h"

namespace vantrel {
namespace {

using codec::standard::kernel_stop;
using codec::standard::kReplacementChar;

// Starts the state afresh, keeping its error mode. It runs after a last chunk has been read to its
// end, so the same object can take a new input.
void clear(streaming::coder_state& s, on_error mode) { streaming::start(s, mode); }

// Views chars as unsigned bytes, so byte values above 0x7F compare as 128 to 255 and not as
// negative numbers.
const unsigned char* bytes_of(const char* p) { return reinterpret_cast<const unsigned char*>(p); }
unsigned char* bytes_of(char* p) { return reinterpret_cast<unsigned char*>(p); }

// Writes one BMP character if it fits; returns the elements written or 0.
int put(unsigned char* out, unsigned char* out_end, char16_t u) {
    // The room is checked before writing, so a character is never written in part. For example,
    // U+4E2D needs 3 bytes, so with 2 bytes left this returns 0 and the caller reports a full
    // output.
    const int n = codec::standard::utf8_length(u);
    if (out_end - out < n) return 0;
    return codec::standard::write_utf8(out, u);
}
int put(char16_t* out, char16_t* out_end, char16_t u) {
    // Any BMP value takes one UTF-16 unit, so the only check is for one free element.
    if (out == out_end) return 0;
    *out = u;
    return 1;
}

// Writes any code point if it fits; returns the elements written or 0.
int put(unsigned char* out, unsigned char* out_end, char32_t cp) {
    // Values below 0x10000 take the BMP path. Anything above needs 4 UTF-8 bytes; for example
    // U+1F600 is written only if 4 bytes are free.
    if (cp < 0x10000) return put(out, out_end, static_cast<char16_t>(cp));
    if (out_end - out < 4) return 0;
    return codec::standard::write_utf8(out, cp);
}
int put(char16_t* out, char16_t* out_end, char32_t cp) {
    if (cp < 0x10000) return put(out, out_end, static_cast<char16_t>(cp));
    // A code point above the BMP becomes a surrogate pair, so two free units are needed.
    if (out_end - out < 2) return 0;
    return codec::standard::write_utf16(out, cp);
}

// The common frame of one convert() call: positions, the result, and the
// record of a bad input.
template <class In, class Out>
struct call {
    // The state shared across calls: kept elements, the position in the whole input, the start
    // flag and the error record.
    streaming::coder_state& s;
    // The chunk's first element. Counts read in this call are measured from here, including any
    // elements skipped at the start.
    const In* const begin;
    const In* in;
    const In* const end;
    // The output's first element. The count written in this call is measured from here.
    Out* const out_begin;
    Out* out;
    Out* const out_end;
    // True when the caller says no more input follows this chunk. A cut character is then an
    // error, not something to keep.
    const bool last;
    // Replacements made outside the loop in this call. The loop's own count is added to it by the
    // callers.
    std::size_t replaced = 0;

    // Offset in the whole input: the elements read by earlier calls plus this call's progress. For
    // example, 100 read before and `in` 5 past `begin` gives 105.
    std::size_t offset_here() const { return s.position + static_cast<std::size_t>(in - begin); }

    // Every exit of the out-of-line paths ends here. It reports the elements read and written, and
    // moves the state's position by the elements read, which is how later offsets stay true across
    // chunks.
    vantrel_result finish(coder_status status) {
        const vantrel_result r{static_cast<vantrel_status>(status),
                               static_cast<std::size_t>(in - begin),
                               static_cast<std::size_t>(out - out_begin), replaced};
        s.position += r.read;
        // Only a last chunk that was read to its end starts the state afresh. A full output on the
        // last chunk keeps the state, because the caller must call again with the rest.
        if (last && status == coder_status::input_empty) clear(s, s.mode);
        return r;
    }

    // Records bad input in the state, then ends the call with that status. Elements consumed up to
    // `in` still count as read, so the caller resumes after the bad part.
    vantrel_result report(coder_status status, std::size_t offset, std::size_t length,
                        char32_t code_point, const unsigned char* bad, std::size_t byte_count) {
        s.has_error = true;
        s.bad_status = status;
        bad_input& e = s.error;
        // Clears the record, so no field from an earlier error survives into this one.
        e = bad_input{};
        e.offset = offset;
        e.length = length;
        e.code_point = code_point;
        // Shown bytes are cut to the size of the record's byte array. A null `bad` is passed only
        // with a count of 0.
        byte_count = std::min<std::size_t>(byte_count, sizeof e.bytes);
        for (std::size_t k = 0; k < byte_count; ++k) e.bytes[k] = bad[k];
        e.byte_count = static_cast<unsigned char>(byte_count);
        return finish(status);
    }

    // Writes the replacement's form (n bytes) if it fits.
    bool put_replacement_form(const unsigned char* form, std::size_t n) {
        // Checks room for the whole form first, so a partial replacement is never written.
        if (static_cast<std::size_t>(out_end - out) < n) return false;
        for (std::size_t k = 0; k < n; ++k) *out++ = static_cast<Out>(form[k]);
        ++replaced;
        return true;
    }
};

// The loop's result: where reading and writing stopped, why, and how many replacements the loop
// made.
template <class In, class Out>
using loop_result = codec::standard::kernel_result<In, Out>;

// The common call, with nothing kept from the previous chunk and no byte
// order mark to look at: the loop over the whole chunk, and when it stops
// at the input's end or at a full output, the result straight away. A
// character that the chunk's end cuts and bad input go on to `rest` (the
// whole frame above, out of line) with the loop's result.
// (`skipped`: elements at the start already taken, a byte order mark.)
template <class In, class Out, class Loop, class Rest>
VANTREL_ALWAYS_INLINE inline vantrel_result quick(streaming::coder_state& s, const In* begin,
                                                  std::size_t length, Out* out,
                                                  std::size_t output_size, bool last, Loop loop,
                                                  Rest rest, std::size_t skipped = 0) {
    // The loop starts after any skipped elements. The read count below is still measured from
    // `begin`, so a skipped byte order mark counts as read and moves the position.
    const loop_result<In, Out> r = loop(begin + skipped, begin + length, out, out + output_size,
                                        s.mode == on_error::replace);
    // A cut character or bad input goes to `rest` with a pointer to this result. The out-of-line
    // path then uses it as its first loop result instead of converting the chunk again.
    if (r.stop != kernel_stop::input_end && r.stop != kernel_stop::output_full) return rest(&r);
    const bool empty = r.stop == kernel_stop::input_end;
    const vantrel_result result{empty ? VANTREL_INPUT_EMPTY : VANTREL_OUTPUT_FULL,
                                static_cast<std::size_t>(r.in - begin),
                                static_cast<std::size_t>(r.out - out), r.replaced};
    // The same bookkeeping as call::finish, inlined for the common case.
    s.position += result.read;
    if (last && empty) clear(s, s.mode);
    return result;
}

// ---------------------------------------------------------------------------
// GBK to UTF-8 or UTF-16
// ---------------------------------------------------------------------------

template <class Out, class Loop>
VANTREL_NOINLINE vantrel_result decode_gbk(streaming::coder_state& s, std::string_view input,
                                         Out* output, std::size_t output_size, bool last,
                                         Loop loop, const loop_result<unsigned char, Out>* first) {
    // `call` tracks this chunk. An empty `input` gives begin equal to end, so the loop returns at
    // once.
    const unsigned char* const begin = bytes_of(input.data());
    call<unsigned char, Out> c{s,      begin, begin, begin + input.size(), output, output,
                               output + output_size, last};
    const bool replace = s.mode == on_error::replace;

    // An invalid lead byte at `offset`, `next` the byte after it (or null).
    auto invalid = [&](std::size_t offset, unsigned char lead, const unsigned char* next) {
        // The byte after the lead is shown, as a second byte, only when one exists. The reported
        // length stays 1, so only the lead counts as bad.
        const unsigned char bad[2] = {lead, next ? *next : static_cast<unsigned char>(0)};
        return c.report(coder_status::malformed, offset, 1, 0, bad, next ? 2 : 1);
    };
    // Writes U+FFFD in the output's form. It returns false when there is no room, and nothing is
    // then consumed.
    auto put_replacement = [&]() {
        const int n = put(c.out, c.out_end, kReplacementChar);
        if (n == 0) return false;
        c.out += n;
        ++c.replaced;
        return true;
    };

    // A lead byte kept from the previous chunk.
    if (s.kept_count != 0) {
        // An empty chunk that is not last cannot complete the kept lead. The lead stays kept, and
        // the call returns with 0 read.
        if (c.in == c.end && !last) return c.finish(coder_status::input_empty);
        const unsigned char lead = s.kept[0];
        // The kept lead and this chunk's first byte form one character, so only one byte of this
        // chunk is consumed.
        if (c.in < c.end && codec::standard::is_gbk_trail(*c.in)) {
            const int n = put(c.out, c.out_end, codec::standard::gbk_pair(lead, *c.in));
            // The lead stays kept when the output is full, so the next call retries the same pair.
            if (n == 0) return c.finish(coder_status::output_full);
            c.out += n;
            ++c.in;
        } else if (!replace) {
            // The offset is position - 1 because the lead was the last byte of the previous chunk,
            // and that call already counted it as read. The following byte is shown but not
            // consumed, so the next call reads it again.
            s.kept_count = 0;
            return invalid(s.position - 1, lead, c.in < c.end ? c.in : nullptr);
        } else if (!put_replacement()) {
            return c.finish(coder_status::output_full);
        }
        // The kept lead is dropped only after it was converted or replaced.
        s.kept_count = 0;
    }

    for (;;) {
        // The result passed from `quick` is used once. Any later loop run converts from the
        // current position.
        const auto r = first ? *first : loop(c.in, c.end, c.out, c.out_end, replace);
        first = nullptr;
        c.in = r.in;
        c.out = r.out;
        c.replaced += r.replaced;
        switch (r.stop) {
        case kernel_stop::input_end:
            return c.finish(coder_status::input_empty);
        case kernel_stop::output_full:
            return c.finish(coder_status::output_full);
        case kernel_stop::cut:  // a lead byte as the chunk's last byte
            if (!last) {
                // Not the last chunk: the lead is kept and counted as read. This is why a kept
                // lead's offset is position - 1 in the next call.
                s.kept[0] = *c.in++;
                s.kept_count = 1;
                return c.finish(coder_status::input_empty);
            }
            // Last chunk in strict mode: the lead has no byte after it, so it is shown alone.
            if (!replace) {
                const std::size_t offset = c.offset_here();
                const unsigned char lead = *c.in++;
                return invalid(offset, lead, nullptr);
            }
            // Last chunk in replace mode: the lead becomes U+FFFD, and the call ends with the
            // whole chunk read.
            if (!put_replacement()) return c.finish(coder_status::output_full);
            ++c.in;
            return c.finish(coder_status::input_empty);
        case kernel_stop::bad: {  // a lead byte followed by a non-trail byte
            // The offset is taken before the lead is consumed. The non-trail byte is shown but
            // left unread, so the caller resumes at it.
            const std::size_t offset = c.offset_here();
            const unsigned char lead = *c.in++;
            return invalid(offset, lead, c.in);
        }
        }
    }
}

// ---------------------------------------------------------------------------
// GB18030 to UTF-8 or UTF-16
// ---------------------------------------------------------------------------

template <class Out, class Loop>
VANTREL_NOINLINE vantrel_result decode_gb18030(streaming::coder_state& s, std::string_view input,
                                             Out* output, std::size_t output_size, bool last,
                                             Loop loop,
                                             const loop_result<unsigned char, Out>* first) {
    using codec::standard::gb18030_char;
    using codec::standard::read_gb18030;
    // The same frame as the GBK decoder. GB18030 sequences run up to 4 bytes, so up to 3 bytes may
    // be kept between calls.
    const unsigned char* const begin = bytes_of(input.data());
    call<unsigned char, Out> c{s,      begin, begin, begin + input.size(), output, output,
                               output + output_size, last};
    const bool replace = s.mode == on_error::replace;

    // The outer loop lets a cut at the end of the last chunk go back to the kept-bytes step, where
    // it is read as final.
    for (;;) {
        // Bytes kept from the previous chunk, or left by a sequence that the
        // chunk's end cut, are read from a copy followed by the chunk's next
        // bytes. A bad sequence may consume fewer bytes than are kept: the
        // rest is read again.
        while (s.kept_count != 0) {
            // The kept bytes are copied first, then as many of this chunk's bytes as fill 4. For
            // example, 2 kept and 10 left gives take 2 and avail 4.
            unsigned char buf[4];
            const std::size_t kept = s.kept_count;
            std::memcpy(buf, s.kept, kept);
            const std::size_t left = static_cast<std::size_t>(c.end - c.in);
            const std::size_t take = std::min<std::size_t>(4 - kept, left);
            std::memcpy(buf + kept, c.in, take);
            const std::size_t avail = kept + take;
            // A short read counts as final only when this is the last chunk and the copy reached
            // the chunk's end. Otherwise more bytes may still complete the sequence.
            const gb18030_char ch = read_gb18030(buf, avail, last && take == left);
            if (ch.length == 0) {  // still cut short: the whole chunk is kept
                // All avail bytes go back into the kept store, and this chunk counts as read in
                // full.
                std::memcpy(s.kept, buf, avail);
                s.kept_count = static_cast<unsigned char>(avail);
                c.in = c.end;
                return c.finish(coder_status::input_empty);
            }
            // A negative length marks a bad sequence of that many bytes. A positive length is a
            // character of that many bytes.
            const auto used = static_cast<std::size_t>(ch.length < 0 ? -ch.length : ch.length);
            // The kept bytes were counted in an earlier call's position, so the offset goes back
            // by `kept`. For example, with position 50, `in` at `begin` and 2 kept, the offset is
            // 48.
            const std::size_t offset = c.offset_here() - kept;
            // A valid character is written, or U+FFFD in replace mode. Bad input in strict mode
            // writes nothing.
            if (ch.length > 0 || replace) {
                const int n =
                    put(c.out, c.out_end, ch.length > 0 ? ch.cp : char32_t{kReplacementChar});
                // Kept bytes and `in` are still untouched here, so the next call retries the same
                // sequence.
                if (n == 0) return c.finish(coder_status::output_full);
                c.out += n;
            }
            // The sequence used every kept byte, and perhaps some chunk bytes, which `in` now
            // skips.
            if (used >= kept) {
                c.in += used - kept;
                s.kept_count = 0;
            } else {
                // Fewer bytes were used than are kept: the remaining kept bytes move to the front
                // and are read again. For example, with 3 kept and 1 used, 2 remain.
                std::memmove(s.kept, s.kept + used, kept - used);
                s.kept_count = static_cast<unsigned char>(kept - used);
            }
            if (ch.length < 0) {
                if (!replace) {
                    // The shown bytes come from the copy, so they can include kept bytes from the
                    // previous chunk.
                    return c.report(coder_status::malformed, offset, used, 0, buf,
                                    static_cast<std::size_t>(ch.shown));
                }
                // A replacement made in this step is counted here, because the loop did not make
                // it.
                ++c.replaced;
            }
        }

        const auto r = first ? *first : loop(c.in, c.end, c.out, c.out_end, replace);
        first = nullptr;
        c.in = r.in;
        c.out = r.out;
        c.replaced += r.replaced;
        switch (r.stop) {
        case kernel_stop::input_end:
            return c.finish(coder_status::input_empty);
        case kernel_stop::output_full:
            return c.finish(coder_status::output_full);
        case kernel_stop::cut: {  // 1 to 3 bytes of a sequence at the chunk's end
            // The 1 to 3 tail bytes are kept. Setting `in` to the end counts them as read, which
            // the kept-bytes offset relies on.
            const std::size_t tail = static_cast<std::size_t>(c.end - c.in);
            std::memcpy(s.kept, c.in, tail);
            s.kept_count = static_cast<unsigned char>(tail);
            c.in = c.end;
            // The next call completes the sequence from the kept bytes.
            if (!last) return c.finish(coder_status::input_empty);
            break;  // read as bad input by the kept-bytes step
        }
        case kernel_stop::bad: {
            // The offset is taken before consuming. The sequence is read again to learn how many
            // bytes it spans and how many to show.
            const std::size_t offset = c.offset_here();
            const unsigned char* const p = c.in;
            const gb18030_char ch = read_gb18030(p, static_cast<std::size_t>(c.end - p), false);
            const auto used = static_cast<std::size_t>(-ch.length);
            c.in += used;
            return c.report(coder_status::malformed, offset, used, 0, p,
                            static_cast<std::size_t>(ch.shown));
        }
        }
    }
}

// ---------------------------------------------------------------------------
// UTF-8 and UTF-16 to GBK or GB18030: what each target writes
// ---------------------------------------------------------------------------

struct gbk_target {
    // GBK's replacement for a character it cannot encode is one '?' byte.
    static constexpr unsigned char kReplacement[1] = {'?'};
    // Returns the bytes written, with 0 meaning the code point has no mapping. The encoders below
    // rely on that 0.
    static int encode(char32_t cp, unsigned char* out) {
        return codec::standard::gbk_encode(cp, out);
    }
    // The bulk loops for this target, picked at compile time by the encoder templates.
    static constexpr auto utf8_loop = codec::standard::utf8_to_gbk;
    static constexpr auto utf16_loop = codec::standard::utf16_to_gbk;
};

struct gb18030_target {
    // A four-byte replacement form, written when a character cannot be encoded.
    static constexpr unsigned char kReplacement[4] = {0x84, 0x31, 0xA4, 0x37};
    // Writes the GB18030 form of `cp`. The encoders treat a result of 0 as an unmappable
    // character.
    static int encode(char32_t cp, unsigned char* out) {
        return codec::standard::write_gb18030(out, cp);
    }
    static constexpr auto utf8_loop = codec::standard::utf8_to_gb18030;
    static constexpr auto utf16_loop = codec::standard::utf16_to_gb18030;
};

// ---------------------------------------------------------------------------
// UTF-8 to GBK or GB18030
// ---------------------------------------------------------------------------

// Writes the target's replacement ('?' or U+FFFD's GB18030 form) if it fits.
template <class T, class Call>
bool put_replacement(Call& c) {
    // `sizeof` gives 1 byte for GBK and 4 for GB18030, so the whole form is checked for room and
    // then written.
    return c.put_replacement_form(T::kReplacement, sizeof T::kReplacement);
}

// Converts a UTF-8 chunk to the target. A kept start or a first character that may be a byte order
// mark is handled before the bulk loop. A cut at the end is kept or reported. Bad input is told
// apart as malformed or unmappable.
template <class T>
VANTREL_NOINLINE vantrel_result encode_utf8(streaming::coder_state& s, std::string_view input,
                                          char* output, std::size_t output_size, bool last,
                                          const loop_result<unsigned char, unsigned char>* first) {
    using codec::standard::read_utf8;
    using codec::standard::utf8_char;
    const unsigned char* const begin = bytes_of(input.data());
    unsigned char* const out = bytes_of(output);
    call<unsigned char, unsigned char> c{s, begin, begin, begin + input.size(), out, out,
                                         out + output_size, last};
    const bool replace = s.mode == on_error::replace;

    // A malformed subpart of `length` bytes at `p` (of which `avail` are
    // readable), starting at `offset` in the whole input.
    auto malformed = [&](std::size_t offset, const unsigned char* p, std::size_t length,
                         std::size_t avail) {
        // The byte that ended a sequence is shown with it (E4 B8 41); a byte
        // that is bad on its own (C0, 80, F5) is shown alone.
        const bool ended = codec::standard::is_utf8_lead(p[0]) && length < avail;
        // The reported length excludes the byte that ended the sequence, so reading resumes at
        // that byte.
        return c.report(coder_status::malformed, offset, length, 0, p, length + (ended ? 1 : 0));
    };
    auto unmappable = [&](std::size_t offset, const unsigned char* p, std::size_t length,
                          char32_t cp) {
        // Unmappable input is valid UTF-8: its code point and all its bytes are recorded.
        return c.report(coder_status::unmappable, offset, length, cp, p, length);
    };

    // The first character of the text (a byte order mark is skipped) and a
    // character cut by the previous chunk go through here, from a copy of
    // the kept bytes followed by the chunk's first bytes.
    if (s.kept_count != 0 || (s.at_start && c.in < c.end)) {
        // An empty, non-last chunk leaves the kept bytes and the start flag as they are.
        if (c.in == c.end && !last) return c.finish(coder_status::input_empty);
        unsigned char buf[4];
        const std::size_t kept = s.kept_count;
        std::memcpy(buf, s.kept, kept);
        // Up to 4 bytes, kept ones first, are joined so one read can decode a character that spans
        // the two chunks.
        const std::size_t take = std::min<std::size_t>(4 - kept, static_cast<std::size_t>(c.end - c.in));
        std::memcpy(buf + kept, c.in, take);
        const std::size_t avail = kept + take;
        utf8_char ch = read_utf8(buf, avail);
        // Length 0 means a valid start that is still too short. It is kept unless this is the last
        // chunk, where it becomes a malformed subpart of all avail bytes.
        if (ch.length == 0) {  // still cut short: the whole chunk is a start
            if (!last) {
                std::memcpy(s.kept, buf, avail);
                s.kept_count = static_cast<unsigned char>(avail);
                c.in = c.end;
                return c.finish(coder_status::input_empty);
            }
            ch.length = -static_cast<int>(avail);
        }
        // The kept bytes were counted in an earlier call's position, so the character starts
        // `kept` bytes before this chunk.
        const std::size_t offset = s.position - kept;
        const std::size_t length = static_cast<std::size_t>(ch.length < 0 ? -ch.length : ch.length);
        if (ch.length < 0) {
            if (!replace) {
                // State is cleared before reporting. Only the chunk's share of the bad bytes,
                // `length - kept`, is consumed.
                s.kept_count = 0;
                s.at_start = false;
                c.in += length - kept;
                return malformed(offset, buf, length, avail);
            }
            if (!put_replacement<T>(c)) return c.finish(coder_status::output_full);
        } else if (!(s.at_start && ch.cp == codec::standard::kByteOrderMark)) {
            unsigned char gbk[4];
            const int n = T::encode(ch.cp, gbk);
            if (n == 0) {
                if (!replace) {
                    s.kept_count = 0;
                    s.at_start = false;
                    c.in += length - kept;
                    return unmappable(offset, buf, length, ch.cp);
                }
                if (!put_replacement<T>(c)) return c.finish(coder_status::output_full);
            } else {
                // The encoded form is written only if all `n` bytes fit. Otherwise nothing is
                // consumed and the call can be retried.
                if (c.out_end - c.out < n) return c.finish(coder_status::output_full);
                std::memcpy(c.out, gbk, static_cast<std::size_t>(n));
                c.out += n;
            }
        }
        // Consumes the chunk's share of the character. The kept bytes were already counted by an
        // earlier call.
        c.in += length - kept;
        s.kept_count = 0;
        s.at_start = false;
    }

    // `first` is given only when `quick` ran the loop, and then the steps above did not run.
    const auto r = first ? *first : T::utf8_loop(c.in, c.end, c.out, c.out_end, replace);
    c.in = r.in;
    c.out = r.out;
    c.replaced += r.replaced;
    switch (r.stop) {
    case kernel_stop::input_end:
        return c.finish(coder_status::input_empty);
    case kernel_stop::output_full:
        return c.finish(coder_status::output_full);
    // Not the last chunk: the valid start is kept and counted as read.
    case kernel_stop::cut: {  // a valid start of 1 to 3 bytes at the chunk's end
        const std::size_t tail = static_cast<std::size_t>(c.end - c.in);
        if (!last) {
            std::memcpy(s.kept, c.in, tail);
            s.kept_count = static_cast<unsigned char>(tail);
            c.in = c.end;
            return c.finish(coder_status::input_empty);
        }
        // Last chunk in strict mode: avail equals tail, so the bytes are shown without an ending
        // byte.
        if (!replace) {
            const std::size_t offset = c.offset_here();
            const unsigned char* const p = c.in;
            c.in = c.end;
            return malformed(offset, p, tail, tail);
        }
        // Last chunk in replace mode: the whole cut start becomes one replacement.
        if (!put_replacement<T>(c)) return c.finish(coder_status::output_full);
        c.in = c.end;
        return c.finish(coder_status::input_empty);
    }
    // The loop stopped at bad input. The code below reads it again to tell malformed from
    // unmappable.
    case kernel_stop::bad:
        break;
    }
    const std::size_t offset = c.offset_here();
    const unsigned char* const p = c.in;
    const std::size_t avail = static_cast<std::size_t>(c.end - p);
    // A negative length means malformed bytes. Otherwise a valid character has no form in the
    // target.
    const utf8_char ch = read_utf8(p, avail);
    if (ch.length < 0) {
        const std::size_t length = static_cast<std::size_t>(-ch.length);
        c.in += length;
        return malformed(offset, p, length, avail);
    }
    const std::size_t length = static_cast<std::size_t>(ch.length);
    c.in += length;
    return unmappable(offset, p, length, ch.cp);
}

// ---------------------------------------------------------------------------
// UTF-16 to GBK
// ---------------------------------------------------------------------------

bool is_high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
// Low surrogates are 0xDC00 to 0xDFFF, and high ones 0xD800 to 0xDBFF.
bool is_low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// Joins a surrogate pair. For example, D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600.
char32_t pair_value(char16_t high, char16_t low) {
    return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
}

// Converts a UTF-16 chunk to the target. A high surrogate can be kept as the chunk's last unit.
// Offsets and lengths are counted in 16-bit units, and no bytes are shown for bad UTF-16.
template <class T>
VANTREL_NOINLINE vantrel_result encode_utf16(streaming::coder_state& s, std::u16string_view input,
                                           char* output, std::size_t output_size, bool last,
                                           const loop_result<char16_t, unsigned char>* first) {
    const char16_t* const begin = input.data();
    unsigned char* const out = bytes_of(output);
    call<char16_t, unsigned char> c{s, begin, begin, begin + input.size(), out, out,
                                    out + output_size, last};
    const bool replace = s.mode == on_error::replace;

    // A high surrogate kept from the previous chunk.
    if (s.kept_count != 0) {
        // An empty chunk that is not last keeps the high surrogate for later.
        if (c.in == c.end && !last) return c.finish(coder_status::input_empty);
        const char16_t high = s.kept_unit;
        const bool pair = c.in < c.end && is_low(*c.in);
        unsigned char form[4];
        // `n` is 0 both when no low surrogate follows and when the pair's character has no
        // mapping.
        const int n = pair ? T::encode(pair_value(high, *c.in), form) : 0;
        if (n != 0) {  // the pair's character
            if (c.out_end - c.out < n) return c.finish(coder_status::output_full);
            std::memcpy(c.out, form, static_cast<std::size_t>(n));
            c.out += n;
        } else if (!replace) {
            s.kept_count = 0;
            s.at_start = false;
            if (pair) {
                // A valid pair with no mapping is reported with length 2, and the low surrogate is
                // consumed.
                const char32_t cp = pair_value(high, *c.in++);
                return c.report(coder_status::unmappable, s.position - 1, 2, cp, nullptr, 0);
            }
            // A lone high surrogate is reported with its value as the code point. The following
            // unit is not consumed.
            return c.report(coder_status::malformed, s.position - 1, 1, high, nullptr, 0);
        } else if (!put_replacement<T>(c)) {
            return c.finish(coder_status::output_full);
        }
        // The low surrogate is consumed only when it formed a pair with the kept high one.
        if (pair) ++c.in;
        s.kept_count = 0;
        s.at_start = false;
    }
    if (s.at_start && c.in < c.end) {
        if (*c.in == codec::standard::kByteOrderMark) ++c.in;
        s.at_start = false;
    }

    const auto r = first ? *first : T::utf16_loop(c.in, c.end, c.out, c.out_end, replace);
    c.in = r.in;
    c.out = r.out;
    c.replaced += r.replaced;
    switch (r.stop) {
    case kernel_stop::input_end:
        return c.finish(coder_status::input_empty);
    case kernel_stop::output_full:
        return c.finish(coder_status::output_full);
    // The loop stops here only for a high surrogate in the chunk's last unit.
    case kernel_stop::cut:  // a high surrogate as the chunk's last unit
        if (!last) {
            // Not the last chunk: the high surrogate is kept and counted as read.
            s.kept_unit = *c.in++;
            s.kept_count = 1;
            return c.finish(coder_status::input_empty);
        }
        if (!replace) {
            const std::size_t offset = c.offset_here();
            const char16_t high = *c.in++;
            return c.report(coder_status::malformed, offset, 1, high, nullptr, 0);
        }
        // Last chunk in replace mode: the lone high surrogate becomes one replacement.
        if (!put_replacement<T>(c)) return c.finish(coder_status::output_full);
        ++c.in;
        return c.finish(coder_status::input_empty);
    case kernel_stop::bad:
        break;
    }
    // The offset is taken before consuming the unit that stopped the loop.
    const std::size_t offset = c.offset_here();
    const char16_t u = *c.in++;
    // A valid pair that cannot be encoded is reported as unmappable, with length 2.
    if (is_high(u) && c.in < c.end && is_low(*c.in)) {
        const char32_t cp = pair_value(u, *c.in++);
        return c.report(coder_status::unmappable, offset, 2, cp, nullptr, 0);
    }
    // A lone surrogate of either kind is malformed. Any other unit is a BMP character the target
    // cannot encode.
    if (is_high(u) || is_low(u)) return c.report(coder_status::malformed, offset, 1, u, nullptr, 0);
    return c.report(coder_status::unmappable, offset, 1, u, nullptr, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// The conversions
// ---------------------------------------------------------------------------

namespace streaming {

// Public entry point: it takes raw pointers and a C-style flag. It uses the inlined loop when
// nothing is kept, and the out-of-line path otherwise.
vantrel_result gbk_to_utf8(coder_state& s, const void* input_data, std::size_t input_length,
                           void* output_data, std::size_t output_size, int last_chunk) {
    const std::string_view input(static_cast<const char*>(input_data), input_length);
    char* const output = static_cast<char*>(output_data);
    const bool last = last_chunk != 0;
    const auto loop = codec::standard::gbk_to_utf8;
    auto rest = [&](const loop_result<unsigned char, unsigned char>* first) {
        return decode_gbk(s, input, bytes_of(output), output_size, last, loop, first);
    };
    // A kept lead byte must be completed first, which `quick` cannot do.
    if (s.kept_count != 0) return rest(nullptr);
    return quick(s, bytes_of(input.data()), input.size(), bytes_of(output), output_size, last,
                 loop, rest);
}

// As gbk_to_utf8, but the output is UTF-16. `output_size` is counted in 16-bit units, because
// `quick` adds it to a char16_t pointer.
vantrel_result gbk_to_utf16(coder_state& s, const void* input_data, std::size_t input_length,
                            void* output_data, std::size_t output_size, int last_chunk) {
    const std::string_view input(static_cast<const char*>(input_data), input_length);
    char16_t* const output = static_cast<char16_t*>(output_data);
    const bool last = last_chunk != 0;
    const auto loop = codec::standard::gbk_to_utf16;
    auto rest = [&](const loop_result<unsigned char, char16_t>* first) {
        return decode_gbk(s, input, output, output_size, last, loop, first);
    };
    if (s.kept_count != 0) return rest(nullptr);
    return quick(s, bytes_of(input.data()), input.size(), output, output_size, last, loop, rest);
}

// UTF-8 input takes the common call once its first byte is read (no byte
// order mark starts with a byte other than EF).
template <class T>
vantrel_result encode_utf8_chunk(coder_state& s, const void* input_data,
                                 std::size_t input_length, void* output_data,
                                 std::size_t output_size, int last_chunk) {
    // The input is viewed as chars and the output as bytes. `rest` captures them by reference for
    // the out-of-line path.
    const std::string_view input(static_cast<const char*>(input_data), input_length);
    char* const output = static_cast<char*>(output_data);
    const bool last = last_chunk != 0;
    auto rest = [&](const loop_result<unsigned char, unsigned char>* first) {
        return encode_utf8<T>(s, input, output, output_size, last, first);
    };
    // Kept bytes from a cut character need the out-of-line path.
    if (s.kept_count != 0) return rest(nullptr);
    if (s.at_start && !input.empty()) {
        // Only a first byte of 0xEF can begin a byte order mark, so only that case needs the
        // out-of-line start step.
        if (static_cast<unsigned char>(input[0]) == 0xEF) return rest(nullptr);
        // Any other first byte ends the start state, so later chunks never look for a byte order
        // mark.
        s.at_start = false;
    }
    return quick(s, bytes_of(input.data()), input.size(), bytes_of(output), output_size, last,
                 T::utf8_loop, rest);
}

// UTF-16 input skips a byte order mark here.
template <class T>
vantrel_result encode_utf16_chunk(coder_state& s, const void* input_data,
                                  std::size_t input_length, void* output_data,
                                  std::size_t output_size, int last_chunk) {
    // `input_length` counts 16-bit units, not bytes.
    const std::u16string_view input(static_cast<const char16_t*>(input_data), input_length);
    char* const output = static_cast<char*>(output_data);
    const bool last = last_chunk != 0;
    auto rest = [&](const loop_result<char16_t, unsigned char>* first) {
        return encode_utf16<T>(s, input, output, output_size, last, first);
    };
    // A kept high surrogate must be paired or reported before the loop runs.
    if (s.kept_count != 0) return rest(nullptr);
    std::size_t skipped = 0;
    if (s.at_start && !input.empty()) {
        // A byte order mark as the first unit is skipped. `quick` still counts it as read, so
        // offsets include it.
        if (input[0] == codec::standard::kByteOrderMark) skipped = 1;
        s.at_start = false;
    }
    return quick(s, input.data(), input.size(), bytes_of(output), output_size, last,
                 T::utf16_loop, rest, skipped);
}

// GBK target of the shared UTF-8 chunk path.
vantrel_result utf8_to_gbk(coder_state& s, const void* input_data, std::size_t input_length,
                           void* output_data, std::size_t output_size, int last_chunk) {
    return encode_utf8_chunk<gbk_target>(s, input_data, input_length, output_data, output_size,
                                         last_chunk);
}

// GBK target of the shared UTF-16 chunk path.
vantrel_result utf16_to_gbk(coder_state& s, const void* input_data, std::size_t input_length,
                            void* output_data, std::size_t output_size, int last_chunk) {
    return encode_utf16_chunk<gbk_target>(s, input_data, input_length, output_data, output_size,
                                          last_chunk);
}

// Same path as gbk_to_utf8, with the GB18030 loop and decoder, which can keep up to 3 bytes
// between calls.
vantrel_result gb18030_to_utf8(coder_state& s, const void* input_data, std::size_t input_length,
                               void* output_data, std::size_t output_size, int last_chunk) {
    const std::string_view input(static_cast<const char*>(input_data), input_length);
    char* const output = static_cast<char*>(output_data);
    const bool last = last_chunk != 0;
    const auto loop = codec::standard::gb18030_to_utf8;
    auto rest = [&](const loop_result<unsigned char, unsigned char>* first) {
        return decode_gb18030(s, input, bytes_of(output), output_size, last, loop, first);
    };
    if (s.kept_count != 0) return rest(nullptr);
    return quick(s, bytes_of(input.data()), input.size(), bytes_of(output), output_size, last,
                 loop, rest);
}

// As gb18030_to_utf8, but the output is UTF-16, with `output_size` counted in 16-bit units.
vantrel_result gb18030_to_utf16(coder_state& s, const void* input_data, std::size_t input_length,
                                void* output_data, std::size_t output_size, int last_chunk) {
    const std::string_view input(static_cast<const char*>(input_data), input_length);
    char16_t* const output = static_cast<char16_t*>(output_data);
    const bool last = last_chunk != 0;
    const auto loop = codec::standard::gb18030_to_utf16;
    auto rest = [&](const loop_result<unsigned char, char16_t>* first) {
        return decode_gb18030(s, input, output, output_size, last, loop, first);
    };
    if (s.kept_count != 0) return rest(nullptr);
    return quick(s, bytes_of(input.data()), input.size(), output, output_size, last, loop, rest);
}

// GB18030 target of the shared UTF-8 chunk path. Unencodable characters become the four-byte
// replacement form.
vantrel_result utf8_to_gb18030(coder_state& s, const void* input_data, std::size_t input_length,
                               void* output_data, std::size_t output_size, int last_chunk) {
    return encode_utf8_chunk<gb18030_target>(s, input_data, input_length, output_data, output_size,
                                             last_chunk);
}

// GB18030 target of the shared UTF-16 chunk path.
vantrel_result utf16_to_gb18030(coder_state& s, const void* input_data, std::size_t input_length,
                                void* output_data, std::size_t output_size, int last_chunk) {
    return encode_utf16_chunk<gb18030_target>(s, input_data, input_length, output_data, output_size,
                                              last_chunk);
}

}  // namespace streaming
}  // namespace vantrel
