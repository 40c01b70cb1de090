// SPDX-License-Identifier: Apache-2.0
// Every export running on several threads at once, each thread on its own
// buffers, gives what it gives on one thread. Built as its own binary so
// that a ThreadSanitizer build needs only this file.
//
// VANTREL_CONCURRENCY_SECONDS (default 1) bounds the run and
// VANTREL_CONCURRENCY_THREADS (default 4) sets the number of threads; every
// thread completes at least one round over all the work.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Vantrel.h"

namespace {

// Mixed GBK text: ASCII, GB2312 characters (so the mapping has work),
// other GBK pairs, the single-byte 0x80 and 0xFF, and invalid pairs.
std::string make_gbk_text(std::mt19937& rng, std::size_t size) {
    std::string text;
    while (text.size() < size) {
        const unsigned kind = rng() % 8;
        if (kind < 3) {
            text.push_back(static_cast<char>(0x20 + rng() % 0x5F));
        } else if (kind < 6) {
            text.push_back(static_cast<char>(0xB0 + rng() % 0x48));
            text.push_back(static_cast<char>(0xA1 + rng() % 0x5E));
        } else if (kind == 6) {
            text.push_back(static_cast<char>(0x81 + rng() % 0x7E));
            text.push_back(static_cast<char>(0x40 + rng() % 0xBF));
        } else {
            static constexpr unsigned char kOdd[] = {0x80, 0xFF, 0xD6, 0x00, 0x7F};
            text.push_back(static_cast<char>(kOdd[rng() % sizeof kOdd]));
        }
    }
    text.resize(size);
    return text;
}

// A unit of work: one export on freshly allocated buffers, its output and
// result packed into a string.
using Work = std::function<std::string()>;

std::string with_result(std::string bytes, int result) {
    bytes.append(reinterpret_cast<const char*>(&result), sizeof result);
    return bytes;
}

std::string terminated(const std::string& text) {
    return text.substr(0, std::strlen(text.c_str()));
}

std::vector<Work> make_work() {
    std::mt19937 rng(20261212);
    std::vector<Work> work;
    for (const std::size_t size : {0, 1, 2, 3, 7, 16, 63, 500, 4099}) {
        const std::string gbk = make_gbk_text(rng, size);
        const int length = static_cast<int>(size);

        work.push_back([gbk, length] {
            std::string in = gbk + '\xB0';  // one byte past the count
            std::string out(3 * ((gbk.size() + 1) / 2) + 2, '\x55');
            const int n = GB2312ToUTF_8(&out[0], &in[0], length);
            return with_result(out, n);
        });
        work.push_back([gbk, length] {
            std::string in = gbk + '\xB0';
            std::string out(3 * ((gbk.size() + 1) / 2) + 2, '\x55');
            const int r = GBKToUTF_8(&out[0], &in[0], length);
            return with_result(out, r);
        });

        // UTF-8 input: what GB2312ToUTF_8 writes, and the same bytes shifted
        // by one so that sequences start mid-character.
        std::string utf8(3 * ((gbk.size() + 1) / 2) + 2, '\0');
        std::string in = gbk + '\xB0';
        utf8.resize(static_cast<std::size_t>(GB2312ToUTF_8(&utf8[0], &in[0], length)));
        for (const std::string& text : {utf8, utf8.empty() ? utf8 : utf8.substr(1)}) {
            work.push_back([text] {
                std::string in = text + "\xAD\xAD";  // two bytes past the count
                std::string out(text.size() + 2, '\x55');
                const int r = UTF_8ToGB2312(&out[0], &in[0], static_cast<int>(text.size()));
                return with_result(out, r);
            });
            work.push_back([text] {
                std::string in = terminated(text);
                std::string out(in.size() + 2, '\x55');
                const int r = UTF_8ToGBK(&in[0], &out[0]);
                return with_result(out, r);
            });
        }

        work.push_back([gbk, length] {
            std::string in = gbk;
            std::string out(gbk.size() / 2 * 2, '\x55');
            GB2312ToUnicode(&out[0], &in[0], length);
            return out;
        });
        work.push_back([gbk, length] {
            std::string in = gbk;
            std::string out(gbk.size() / 2 * 2, '\x55');
            GBKToUnicode(&out[0], &in[0], length);
            return out;
        });

        for (int (*map)(char*) : {GB2312ToGBK, GBKToGB2321}) {
            work.push_back([gbk, map] {
                std::string text = terminated(gbk);
                const int r = map(&text[0]);
                return with_result(text, r);
            });
        }

        // The single-character exports over the text's pairs and units.
        work.push_back([gbk] {
            std::string out;
            for (std::size_t k = 0; k + 1 < gbk.size(); k += 2) {
                char pair[2] = {gbk[k], gbk[k + 1]};
                unsigned short unit = 0;
                Gb2312ToUnicode(&unit, pair);
                char bytes[3] = {0, 0, 0};
                UnicodeToUTF_8(bytes, &unit);
                unsigned short back = 0;
                const int r1 = UTF_8ToUnicode(&back, bytes);
                char encoded[2] = {0, 0};
                const int r2 = UnicodeToGB2312(encoded, back);
                out.append(bytes, 3).append(encoded, 2);
                out.push_back(static_cast<char>(r1 + r2));
            }
            return out;
        });
    }

    work.push_back([] {
        CVantrel a;
        CVantrel b;
        a = b;
        return with_result(std::to_string(nVantrel), fnVantrel());
    });
    return work;
}

double env_or(const char* name, double fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atof(value) : fallback;
}

TEST(Concurrency, EveryExportOnManyThreadsMatchesOneThread) {
    const std::vector<Work> work = make_work();
    std::vector<std::string> expected;
    for (const Work& w : work) expected.push_back(w());

    const auto seconds = std::chrono::duration<double>(env_or("VANTREL_CONCURRENCY_SECONDS", 1.0));
    const int threads = static_cast<int>(env_or("VANTREL_CONCURRENCY_THREADS", 4));
    ASSERT_GE(threads, 2);

    // Per thread, the first item whose result differed, if any.
    constexpr std::size_t kNone = ~std::size_t{0};
    std::atomic<bool> go{false};
    std::vector<std::size_t> first_mismatch(static_cast<std::size_t>(threads), kNone);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            const auto end = std::chrono::steady_clock::now() + seconds;
            // Each thread starts at a different item, so that different
            // exports overlap.
            std::size_t k = static_cast<std::size_t>(t) * work.size() / static_cast<std::size_t>(threads);
            std::size_t done = 0;
            while (done < work.size() || std::chrono::steady_clock::now() < end) {
                const std::size_t item = k % work.size();
                std::size_t& first = first_mismatch[static_cast<std::size_t>(t)];
                if (work[item]() != expected[item] && first == kNone) first = item;
                ++k;
                ++done;
            }
        });
    }
    go = true;
    for (std::thread& th : pool) th.join();

    for (int t = 0; t < threads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(first_mismatch[static_cast<std::size_t>(t)], kNone) << "item that differed";
    }
}

}  // namespace
