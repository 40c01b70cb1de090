// SPDX-License-Identifier: Apache-2.0
// The texts the benchmark converts. bench/run.sh prepares them from Debian's
// packages into a data directory; the reference outputs that every contender
// is checked against before it is timed come from the same directory.
#ifndef VANTREL_BENCH_CORPUS_H
#define VANTREL_BENCH_CORPUS_H

#include <string>

namespace bench {

struct Corpus {
    std::string name;         // "han" (classical poems) or "mixed" (technical prose)
    std::string gbk;          // the text in GBK
    std::string utf8;         // the same text in UTF-8; its only characters below
                              // U+0800 are ASCII, so it is also the library's form
    std::string pairs;        // gbk without its ASCII bytes: two-byte characters only
    std::string pairs_utf16;  // pairs as UTF-16LE bytes
    std::string s2t_utf8;     // OpenCC's s2t of utf8
    std::string trad_gbk;     // s2t_utf8 in GBK (characters outside GBK dropped)
    std::string trad_utf8;    // trad_gbk in UTF-8
    std::string t2s_utf8;     // OpenCC's t2s of trad_utf8
};

// Reads the files <dir>/<name>.{gbk,utf8,s2t.utf8,trad.gbk,trad.utf8,t2s.utf8}
// and derives the rest. Throws std::runtime_error when a file is missing.
Corpus load_corpus(const std::string& dir, const std::string& name);

// Reads a whole file; throws std::runtime_error when it cannot.
std::string read_file(const std::string& path);

// Standard UTF-8 (no check of well-formedness) to UTF-16LE bytes.
std::string utf8_to_utf16le(const std::string& utf8);

}  // namespace bench

#endif  // VANTREL_BENCH_CORPUS_H
