// SPDX-License-Identifier: Apache-2.0
// The exported conversion functions: each forwards to the library's own code.
#include "Vantrel.h"
#include "legacy/char_codecs.h"
#include "legacy/converters.h"
#include "mapping/script_map.h"

namespace {
// The exported functions take char pointers and the codec functions take unsigned bytes; only the
// pointer's type changes.
inline unsigned char* bytes(char* p) { return reinterpret_cast<unsigned char*>(p); }
}  // namespace

using namespace vantrel;

int GB2312ToUTF_8(char* output, char* input, int length) {
    return codec::gbk_to_utf8(bytes(output), bytes(input), length);
}

// The converter's result is discarded, so this always returns 0, unlike GB2312ToUTF_8, which
// returns it.
int GBKToUTF_8(char* output, char* input, int length) {
    codec::gbk_to_utf8(bytes(output), bytes(input), length);
    return 0;
}

int UTF_8ToGB2312(char* output, char* input, int length) {
    return codec::utf8_to_gbk(bytes(output), bytes(input), length);
}

// Input comes first and no length is passed: the converter finds the end of the text itself.
int UTF_8ToGBK(char* input, char* output) {
    return codec::terminated_utf8_to_gbk(bytes(input), bytes(output));
}

void GB2312ToUnicode(char* output, char* input, int length) {
    codec::gbk_to_utf16(bytes(output), bytes(input), length);
}

void GBKToUnicode(char* output, char* input, int length) {
    codec::gbk_to_utf16(bytes(output), bytes(input), length);
}

// Decodes exactly one pair: always reads two bytes at input and writes one unit.
void Gb2312ToUnicode(unsigned short* output, char* input) {
    *output = tables::cp936_decode(bytes(input)[0], bytes(input)[1]);
}

// Always returns 0, whatever the unit converts to.
int UnicodeToGB2312(char* output, unsigned short unit) {
    codec::unit_to_gbk(bytes(output), unit);
    return 0;
}

void UnicodeToUTF_8(char* output, unsigned short* input) {
    codec::unit_to_utf8(bytes(output), *input);
}

// Always reads three input bytes and returns 0.
int UTF_8ToUnicode(unsigned short* output, char* input) {
    *output = codec::utf8_to_unit(bytes(input)[0], bytes(input)[1], bytes(input)[2]);
    return 0;
}

// Maps the text in place and returns what the mapping returns.
int GB2312ToGBK(char* text) { return mapping::to_traditional(text); }

int GBKToGB2321(char* text) { return mapping::to_simplified(text); }
