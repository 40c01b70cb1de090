// SPDX-License-Identifier: Apache-2.0
// Where in its text a bad input lies, as the tool reports it: the line (line
// feeds before it, plus one) and the byte within that line (counted from 1,
// in bytes of the input file also when the input is UTF-16).
#ifndef VANTREL_CLI_LINE_POSITION_H
#define VANTREL_CLI_LINE_POSITION_H

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantrel {
namespace cli {

struct LineAndByte {
    std::size_t line;
    std::size_t byte;
};

// Line feeds among data[0, size): 0A bytes, or 000A units.
inline std::size_t count_line_feeds(const char* data, std::size_t size) {
    std::size_t count = 0;
    std::size_t k = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: each comparison adds 1 to a byte lane where
    // it finds a line feed; the lanes are summed before they can overflow.
    const __m128i feed = _mm_set1_epi8('\n');
    while (k + 16 <= size) {
        __m128i lanes = _mm_setzero_si128();
        for (int n = 0; n < 255 && k + 16 <= size; ++n, k += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + k));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, feed));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; k < size; ++k) count += data[k] == '\n' ? 1 : 0;
    return count;
}

inline std::size_t count_line_feeds(const char16_t* data, std::size_t size) {
    std::size_t count = 0;
    for (std::size_t k = 0; k < size; ++k) count += data[k] == u'\n' ? 1 : 0;
    return count;
}

// Follows one text chunk by chunk. Offsets count input elements (bytes, or
// UTF-16 units) from the start of the text.
template <class Unit>
class LinePosition {
public:
    // The next `size` elements of the text, all before any bad input.
    void pass(const Unit* data, std::size_t size) {
        note(data, size);
        counted_ += size;
    }

    // The position of the element at `offset`, given the chunk that starts
    // at offset `chunk_start` (not yet passed). The elements between the
    // counted ones and `offset` are in the chunk; elements of a character
    // kept over from the previous chunk are never line feeds.
    LineAndByte locate(std::size_t offset, const Unit* chunk, std::size_t chunk_start) const {
        LinePosition here = *this;
        if (offset > chunk_start) here.note(chunk, offset - chunk_start);
        const std::size_t start = here.line_start_ <= offset ? here.line_start_ : offset;
        return {here.lines_ + 1, (offset - start) * sizeof(Unit) + 1};
    }

private:
    void note(const Unit* data, std::size_t size) {
        const std::size_t feeds = count_line_feeds(data, size);
        if (feeds == 0) return;
        lines_ += feeds;
        std::size_t last = size;
        while (data[last - 1] != Unit('\n')) --last;
        line_start_ = counted_ + last;
    }

    std::size_t counted_ = 0;     // elements passed
    std::size_t lines_ = 0;       // line feeds among them
    std::size_t line_start_ = 0;  // offset after the last of them
};

}  // namespace cli
}  // namespace vantrel

#endif  // VANTREL_CLI_LINE_POSITION_H
