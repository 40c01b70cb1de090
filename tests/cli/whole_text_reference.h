// SPDX-License-Identifier: Apache-2.0
// What each subcommand must write for a whole input: the library called
// once on the whole text, as a host holding it in memory would call it.
//
// The legacy exports (for --three-byte, and the mapping): the input is
// followed by zero bytes, as a terminated text is.
#ifndef VANTREL_TESTS_CLI_WHOLE_TEXT_REFERENCE_H
#define VANTREL_TESTS_CLI_WHOLE_TEXT_REFERENCE_H

#include <string>

namespace vantrel_test {

// One GB2312ToUTF_8 call.
std::string reference_gbk_to_utf8(const std::string& gbk);

// One UTF_8ToGB2312 call. The text it writes may hold zero bytes, so its end
// is found by running the call twice over differently filled buffers: the
// written bytes are the ones that agree.
std::string reference_utf8_to_gbk(const std::string& utf8);

// The UTF-16LE of the text, one Gb2312ToUnicode call per character: an ASCII
// byte is a character of its own, a byte of 0x80 or above takes the next.
std::string reference_gbk_to_utf16(const std::string& gbk);

// One mapping call per stretch of text between zero bytes (the mapping works
// on terminated text); the zero bytes stay.
std::string reference_s2t(const std::string& gbk);
std::string reference_t2s(const std::string& gbk);

// The modern whole-text functions of vantrel.hpp, replacing bad input, for
// the standard subcommands with --replace. UTF-16 is little-endian bytes; a
// last odd byte of UTF-16 input is one more replaced character.
std::string standard_gbk_to_utf8(const std::string& gbk);
std::string standard_utf8_to_gbk(const std::string& utf8);
std::string standard_gbk_to_utf16(const std::string& gbk);
std::string standard_utf16_to_gbk(const std::string& utf16);

// The mapping of vantrel.hpp by phrase: GBK, and standard UTF-8 (replacing
// malformed input).
std::string phrase_s2t(const std::string& gbk);
std::string phrase_t2s(const std::string& gbk);
std::string phrase_s2t_utf8(const std::string& utf8);
std::string phrase_t2s_utf8(const std::string& utf8);

}  // namespace vantrel_test

#endif  // VANTREL_TESTS_CLI_WHOLE_TEXT_REFERENCE_H
