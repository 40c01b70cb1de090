// SPDX-License-Identifier: Apache-2.0
// Times the exports on the benchmark's texts (bench/run.sh prepares them:
// <dir>/{han,mixed,short}.{gbk,utf8} and <dir>/{han,mixed}.trad.gbk), so that
// the same source built for Linux and for Windows (run under wine, which
// adds nothing to plain computation) shows whether a build lost a fast path.
// Each case runs in rounds of at least 50 ms; the fastest of seven rounds
// counts. Prints one line per case: MB/s of input, and ns per call.
//
// Usage: vantrel_export_timing DATA_DIR
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Vantrel.h"

namespace {

bool read_file(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string two_byte_characters(const std::string& gbk) {
    std::string out;
    for (std::size_t i = 0; i < gbk.size();) {
        if (static_cast<unsigned char>(gbk[i]) < 0x80) {
            ++i;
        } else {
            out.append(gbk, i, 2);
            i += 2;
        }
    }
    return out;
}

// Seconds per call of `call`, the fastest of seven rounds.
double time_call(const std::function<void()>& call) {
    using clock = std::chrono::steady_clock;
    long long calls = 1;
    for (;;) {
        const auto start = clock::now();
        for (long long i = 0; i < calls; ++i) call();
        if (clock::now() - start >= std::chrono::milliseconds(50)) break;
        calls *= 2;
    }
    double best = 1e30;
    for (int round = 0; round < 7; ++round) {
        const auto start = clock::now();
        for (long long i = 0; i < calls; ++i) call();
        const std::chrono::duration<double> took = clock::now() - start;
        if (took.count() / static_cast<double>(calls) < best)
            best = took.count() / static_cast<double>(calls);
    }
    return best;
}

void report(const std::string& name, std::size_t bytes, double seconds) {
    std::printf("%-32s %10.1f MB/s %12.1f ns/call\n", name.c_str(),
                static_cast<double>(bytes) / seconds / 1e6, seconds * 1e9);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    for (const char* text : {"han", "mixed", "short"}) {
        std::string gbk, utf8, trad;
        if (!read_file(dir + "/" + text + ".gbk", gbk) || !read_file(dir + "/" + text + ".utf8", utf8)) {
            std::fprintf(stderr, "cannot read %s/%s.gbk and .utf8\n", dir.c_str(), text);
            return 1;
        }
        const bool have_trad = read_file(dir + "/" + text + ".trad.gbk", trad);
        const std::string pairs = two_byte_characters(gbk);
        const std::string suffix = std::string("/") + text;
        std::vector<char> out(3 * gbk.size() + utf8.size() + 64);
        std::vector<char> in(gbk.size() + utf8.size() + trad.size() + 64);

        std::memcpy(in.data(), gbk.data(), gbk.size());
        const int gbk_length = static_cast<int>(gbk.size());
        report("gbk_to_utf8" + suffix, gbk.size(), time_call([&] {
                   GB2312ToUTF_8(out.data(), in.data(), gbk_length);
               }));
        std::vector<char> utf8_in(utf8.begin(), utf8.end());
        utf8_in.resize(utf8.size() + 3, 0);
        const int utf8_length = static_cast<int>(utf8.size());
        report("utf8_to_gbk" + suffix, utf8.size(), time_call([&] {
                   UTF_8ToGB2312(out.data(), utf8_in.data(), utf8_length);
               }));
        std::vector<char> pairs_in(pairs.begin(), pairs.end());
        pairs_in.push_back(0);
        const int pairs_length = static_cast<int>(pairs.size());
        report("gbk_to_utf16" + suffix, pairs.size(), time_call([&] {
                   GB2312ToUnicode(out.data(), pairs_in.data(), pairs_length);
               }));
        // The mappings rewrite a fresh copy each call, as the benchmark does.
        report("to_traditional" + suffix, gbk.size(), time_call([&] {
                   std::memcpy(in.data(), gbk.c_str(), gbk.size() + 1);
                   GB2312ToGBK(in.data());
               }));
        if (have_trad) {
            report("to_simplified" + suffix, trad.size(), time_call([&] {
                       std::memcpy(in.data(), trad.c_str(), trad.size() + 1);
                       GBKToGB2321(in.data());
                   }));
        }
    }
    return 0;
}
