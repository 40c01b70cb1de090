// SPDX-License-Identifier: Apache-2.0
// vantrel.dll loaded and unloaded at run time with LoadLibrary: every
// export is found under both of its names, each Microsoft name but the
// constructor's leads to the same code as the GNU name, the variable is one
// variable under both names, and loading, unloading and threads started in
// between (the module entry sees every notification) change no result.
// This program does not link the DLL.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Microsoft's name and GCC's of each export, from the generated .def file
// of this architecture (NAME=CODE lines), read at run time.
struct NamePair {
    std::string msvc;
    std::string gnu;
};

std::vector<NamePair> read_def(const char* path) {
    std::vector<NamePair> pairs;
    FILE* f = std::fopen(path, "r");
    if (!f) return pairs;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "  ", 2) != 0) continue;
        std::string entry(line + 2);
        entry.erase(entry.find_last_not_of(" \r\n") + 1);
        const auto data = entry.find(" DATA");
        if (data != std::string::npos) entry.erase(data);
        const auto eq = entry.find('=');
        pairs.push_back({entry.substr(0, eq), entry.substr(eq + 1)});
    }
    std::fclose(f);
    return pairs;
}

class Library {
public:
    Library() : module_(LoadLibraryA("vantrel.dll")) {}
    ~Library() {
        if (module_) FreeLibrary(module_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    bool loaded() const { return module_ != nullptr; }
    void* get(const std::string& name) const {
        return reinterpret_cast<void*>(GetProcAddress(module_, name.c_str()));
    }

private:
    HMODULE module_;
};

using Gbk2Utf8 = int (*)(char*, char*, int);
using FnVantrel = int (*)();

TEST(LoadLibrary, EveryExportUnderBothNames) {
    const std::vector<NamePair> pairs = read_def(VANTREL_MSVC_DEF);
    ASSERT_EQ(pairs.size(), 16u) << VANTREL_MSVC_DEF;
    Library lib;
    ASSERT_TRUE(lib.loaded());
    for (const NamePair& p : pairs) {
        void* msvc = lib.get(p.msvc);
        ASSERT_NE(msvc, nullptr) << p.msvc;
        if (p.gnu.rfind("vantrel_msvc_", 0) == 0) {
            // A shim: the GNU constructor is another entry point.
            EXPECT_NE(lib.get("_ZN8CVantrelC1Ev"), nullptr);
            EXPECT_NE(msvc, lib.get("_ZN8CVantrelC1Ev"));
        } else {
            EXPECT_EQ(msvc, lib.get(p.gnu)) << p.msvc << " and " << p.gnu;
        }
    }
}

TEST(LoadLibrary, OneVariableUnderBothNames) {
    Library lib;
    ASSERT_TRUE(lib.loaded());
    auto* gnu = static_cast<int*>(lib.get("nVantrel"));
    auto* msvc = static_cast<int*>(lib.get("?nVantrel@@3HA"));
    ASSERT_NE(gnu, nullptr);
    EXPECT_EQ(gnu, msvc);
    EXPECT_EQ(*gnu, 0);
}

// Loaded, used from threads started while it is loaded, unloaded; again.
TEST(LoadLibrary, LoadUseUnloadRepeatedly) {
    char gbk[] = "A\xD6\xD0";
    for (int round = 0; round < 20; ++round) {
        Library lib;
        ASSERT_TRUE(lib.loaded());
        auto convert = reinterpret_cast<Gbk2Utf8>(lib.get("_Z13GB2312ToUTF_8PcS_i"));
        auto fn = reinterpret_cast<FnVantrel>(lib.get("?fnVantrel@@YAHXZ"));
        ASSERT_NE(convert, nullptr);
        ASSERT_NE(fn, nullptr);
        std::vector<std::thread> threads;
        std::vector<std::string> results(4);
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                char out[16];
                const int n = convert(out, gbk, 3);
                results[static_cast<std::size_t>(t)] = std::string(out, static_cast<std::size_t>(n)) +
                                                       std::to_string(fn());
            });
        }
        for (auto& thread : threads) thread.join();
        for (const std::string& r : results) EXPECT_EQ(r, "A\xE4\xB8\xAD" "42");
        EXPECT_EQ(*static_cast<int*>(lib.get("nVantrel")), 0);
    }
}

}  // namespace
