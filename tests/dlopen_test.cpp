// SPDX-License-Identifier: Apache-2.0
// The shared library loaded with dlopen, every export called, and the
// library unloaded, a hundred times: the results never change, nVantrel
// reads 0 after each load although the host wrote it before unloading, and
// the library really leaves the process at each dlclose. This binary does
// not link the library; VANTREL_LIBRARY_PATH names the built file.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Vantrel.h"

namespace {

class Library {
public:
    explicit Library(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    void* handle() const { return handle_; }

    // Unloads now; returns dlclose's result.
    int close() {
        const int r = dlclose(handle_);
        handle_ = nullptr;
        return r;
    }

    // The symbol `name` as a pointer of type T, or null.
    template <typename T>
    T get(const char* name) const {
        return reinterpret_cast<T>(dlsym(handle_, name));
    }

private:
    void* handle_;
};

// The exports by their mangled names (tests/abi/exports.txt), typed after
// the header's declarations. Member functions take the object as their
// first argument and a reference as a pointer.
struct Exports {
    decltype(&GB2312ToUTF_8) gb2312_to_utf8;
    decltype(&GBKToUTF_8) gbk_to_utf8;
    decltype(&UTF_8ToGB2312) utf8_to_gb2312;
    decltype(&UTF_8ToGBK) utf8_to_gbk;
    decltype(&GB2312ToUnicode) gb2312_to_unicode;
    decltype(&GBKToUnicode) gbk_to_unicode;
    decltype(&Gb2312ToUnicode) char_to_unicode;
    decltype(&UnicodeToGB2312) unicode_to_char;
    decltype(&UnicodeToUTF_8) unicode_to_utf8;
    decltype(&UTF_8ToUnicode) utf8_to_unicode;
    decltype(&GB2312ToGBK) to_traditional;
    decltype(&GBKToGB2321) to_simplified;
    decltype(&fnVantrel) fn;
    int* n;
    void (*construct_complete)(CVantrel*);
    void (*construct_base)(CVantrel*);
    CVantrel* (*assign)(CVantrel*, const CVantrel*);
};

bool resolve(const Library& lib, Exports& e) {
    e.gb2312_to_utf8 = lib.get<decltype(e.gb2312_to_utf8)>("_Z13GB2312ToUTF_8PcS_i");
    e.gbk_to_utf8 = lib.get<decltype(e.gbk_to_utf8)>("_Z10GBKToUTF_8PcS_i");
    e.utf8_to_gb2312 = lib.get<decltype(e.utf8_to_gb2312)>("_Z13UTF_8ToGB2312PcS_i");
    e.utf8_to_gbk = lib.get<decltype(e.utf8_to_gbk)>("_Z10UTF_8ToGBKPcS_");
    e.gb2312_to_unicode = lib.get<decltype(e.gb2312_to_unicode)>("_Z15GB2312ToUnicodePcS_i");
    e.gbk_to_unicode = lib.get<decltype(e.gbk_to_unicode)>("_Z12GBKToUnicodePcS_i");
    e.char_to_unicode = lib.get<decltype(e.char_to_unicode)>("_Z15Gb2312ToUnicodePtPc");
    e.unicode_to_char = lib.get<decltype(e.unicode_to_char)>("_Z15UnicodeToGB2312Pct");
    e.unicode_to_utf8 = lib.get<decltype(e.unicode_to_utf8)>("_Z14UnicodeToUTF_8PcPt");
    e.utf8_to_unicode = lib.get<decltype(e.utf8_to_unicode)>("_Z14UTF_8ToUnicodePtPc");
    e.to_traditional = lib.get<decltype(e.to_traditional)>("_Z11GB2312ToGBKPc");
    e.to_simplified = lib.get<decltype(e.to_simplified)>("_Z11GBKToGB2321Pc");
    e.fn = lib.get<decltype(e.fn)>("_Z9fnVantrelv");
    e.n = lib.get<int*>("nVantrel");
    e.construct_complete = lib.get<decltype(e.construct_complete)>("_ZN8CVantrelC1Ev");
    e.construct_base = lib.get<decltype(e.construct_base)>("_ZN8CVantrelC2Ev");
    e.assign = lib.get<decltype(e.assign)>("_ZN8CVantrelaSERKS_");
    return e.gb2312_to_utf8 && e.gbk_to_utf8 && e.utf8_to_gb2312 && e.utf8_to_gbk &&
           e.gb2312_to_unicode && e.gbk_to_unicode && e.char_to_unicode && e.unicode_to_char &&
           e.unicode_to_utf8 && e.utf8_to_unicode && e.to_traditional && e.to_simplified && e.fn &&
           e.n && e.construct_complete && e.construct_base && e.assign;
}

void append_int(std::string& out, int value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Calls every export once on fixed input and packs what they gave.
std::string call_everything(const Exports& e) {
    std::string out;
    char gbk[] = "A\xD6\xD0\xB9\xFA\x80 \xD6";  // A 中 国 euro space, a lead at the end
    char utf8[32] = {};
    append_int(out, e.gb2312_to_utf8(utf8, gbk, 8));  // reads the terminator as a trail
    append_int(out, e.gbk_to_utf8(utf8, gbk, 7));
    out.append(utf8, sizeof utf8);

    char back[32] = {};
    append_int(out, e.utf8_to_gb2312(back, utf8, static_cast<int>(std::strlen(utf8))));
    out.append(back, sizeof back);
    append_int(out, e.utf8_to_gbk(utf8, back));
    out.append(back, sizeof back);

    char units[8] = {};
    e.gb2312_to_unicode(units, gbk, 7);
    out.append(units, 6);
    e.gbk_to_unicode(units, gbk + 1, 4);
    out.append(units, 4);

    unsigned short unit = 0;
    e.char_to_unicode(&unit, gbk + 1);
    char three[3] = {};
    e.unicode_to_utf8(three, &unit);
    append_int(out, e.utf8_to_unicode(&unit, three));
    char pair[2] = {};
    append_int(out, e.unicode_to_char(pair, unit));
    out.append(three, 3).append(pair, 2);

    char text[] = "\xB9\xFA\xBC\xD2 \x87\xF8";  // 国家 國
    append_int(out, e.to_traditional(text));
    out.append(text);
    append_int(out, e.to_simplified(text));
    out.append(text);

    append_int(out, e.fn());
    alignas(CVantrel) unsigned char storage[2][sizeof(CVantrel)];
    auto* a = reinterpret_cast<CVantrel*>(storage[0]);
    auto* b = reinterpret_cast<CVantrel*>(storage[1]);
    e.construct_complete(a);
    e.construct_base(b);
    out.push_back(e.assign(a, b) == a ? 'y' : 'n');
    return out;
}

TEST(Dlopen, LoadCallUnloadAHundredTimes) {
    std::string first;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        Library lib(VANTREL_LIBRARY_PATH);
        ASSERT_NE(lib.handle(), nullptr) << dlerror();
        Exports e{};
        ASSERT_TRUE(resolve(lib, e));
        EXPECT_EQ(*e.n, 0);

        const std::string results = call_everything(e);
        EXPECT_EQ(*e.n, 0);
        if (round == 0) {
            first = results;
            EXPECT_EQ(e.fn(), 42);
            char in[] = "A\xD6\xD0";
            char out[8] = {};
            EXPECT_EQ(e.gb2312_to_utf8(out, in, 3), 4);
            EXPECT_STREQ(out, "A\xE4\xB8\xAD");
        } else {
            ASSERT_EQ(results, first);
        }

        *e.n = 7;  // the host's write dies with the unloaded library
        ASSERT_EQ(lib.close(), 0) << dlerror();
        void* still = dlopen(VANTREL_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(still, nullptr) << "the library stayed loaded after dlclose";
        if (still != nullptr) dlclose(still);
    }
}

}  // namespace
