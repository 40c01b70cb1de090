// SPDX-License-Identifier: Apache-2.0
// A program as Microsoft's compiler builds it: compiled by clang++ for the
// Microsoft ABI (x86_64-pc-windows-msvc, i686-pc-windows-msvc) from
// Vantrel.h and vantrel_c.h, linked by lld-link against vantrel.lib, and
// run under wine. It calls every legacy export through its Microsoft name
// and the C interface through its plain names, and exits 0 when every
// result is right, else with the number of the first wrong check.
//
// It is freestanding: no C runtime (none is at hand for this target here),
// no Windows headers or libraries. The entry point is called by the loader
// and its result is the process's exit code. The compiler may still emit
// calls to memset and memcpy, so the program has its own.
#include "Vantrel.h"
#include "vantrel_c.h"

// The C interface's structs have the layout the library was built with.
static_assert(sizeof(vantrel_coder) == 128, "vantrel_coder");
static_assert(sizeof(vantrel_result) == 4 * sizeof(size_t), "vantrel_result");
static_assert(sizeof(vantrel_bad_input) == 3 * sizeof(size_t) + 16, "vantrel_bad_input");

extern "C" void* memset(void* dst, int value, decltype(sizeof 0) n) {
    auto* d = static_cast<volatile unsigned char*>(dst);
    while (n--) *d++ = static_cast<unsigned char>(value);
    return dst;
}

extern "C" void* memcpy(void* dst, const void* src, decltype(sizeof 0) n) {
    auto* d = static_cast<volatile unsigned char*>(dst);
    auto* s = static_cast<const unsigned char*>(src);
    while (n--) *d++ = *s++;
    return dst;
}

namespace {

// The constructor, called through its import slot so that its result is
// seen: Microsoft's constructors return `this`.
#if defined(_M_IX86)
typedef CVantrel*(__thiscall* Constructor)(CVantrel*);
extern "C" Constructor const imported_constructor __asm__("__imp_??0CVantrel@@QAE@XZ");
#else
typedef CVantrel* (*Constructor)(CVantrel*);
extern "C" Constructor const imported_constructor __asm__("__imp_??0CVantrel@@QEAA@XZ");
#endif

// UnicodeToGB2312 called with a 32-bit argument whose upper half is not
// zero: Microsoft's ABI leaves the bits above an unsigned short undefined,
// and the callee must not read them.
typedef int (*WideUnitEncoder)(char*, unsigned);
#if defined(_M_IX86)
extern "C" WideUnitEncoder const imported_unit_encoder __asm__("__imp_?UnicodeToGB2312@@YAHPADG@Z");
#else
extern "C" WideUnitEncoder const imported_unit_encoder __asm__("__imp_?UnicodeToGB2312@@YAHPEADG@Z");
#endif

char out[64];
char in[64];
unsigned short unit;

void fill(char* p, const char* bytes, int n) {
    for (int i = 0; i < 64; ++i) p[i] = i < n ? bytes[i] : '\x55';
}

bool same(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The stack pointer, to see that a __thiscall callee pops its arguments.
#if defined(_M_IX86)
#define STACK_POINTER(v) __asm__ volatile("movl %%esp, %0" : "=r"(v))
#else
#define STACK_POINTER(v) __asm__ volatile("movq %%rsp, %0" : "=r"(v))
#endif

int run_checks() {
    int check = 0;
#define CHECK(condition)             \
    do {                             \
        ++check;                     \
        if (!(condition)) return check; \
    } while (0)

    // "A中" in GBK, UTF-8 (three-byte form) and UTF-16.
    static const char gbk[] = "\x41\xD6\xD0";
    static const char utf8[] = "\x41\xE4\xB8\xAD";

    fill(in, gbk, 3);
    fill(out, "", 0);
    CHECK(GB2312ToUTF_8(out, in, 3) == 4);
    CHECK(same(out, "\x41\xE4\xB8\xAD\0", 5));

    fill(out, "", 0);
    CHECK(GBKToUTF_8(out, in, 3) == 0);
    CHECK(same(out, "\x41\xE4\xB8\xAD\0", 5));

    fill(in, utf8, 4);
    fill(out, "", 0);
    CHECK(UTF_8ToGB2312(out, in, 4) == 0);
    CHECK(same(out, "\x41\xD6\xD0\0", 4));

    fill(in, "\x41\xE4\xB8\xAD\0", 5);
    fill(out, "", 0);
    CHECK(UTF_8ToGBK(in, out) == 0);  // input first
    CHECK(same(out, "\x41\xD6\xD0\0", 4));

    fill(in, "\xD6\xD0\xB9\xFA", 4);
    fill(out, "", 0);
    GB2312ToUnicode(out, in, 4);
    CHECK(same(out, "\x2D\x4E\xFD\x56\x55", 5));
    fill(out, "", 0);
    GBKToUnicode(out, in, 4);
    CHECK(same(out, "\x2D\x4E\xFD\x56\x55", 5));

    unit = 0;
    Gb2312ToUnicode(&unit, in);
    CHECK(unit == 0x4E2D);

    fill(out, "", 0);
    CHECK(UnicodeToGB2312(out, 0x4E2D) == 0);
    CHECK(same(out, "\xD6\xD0\x55", 3));
    fill(out, "", 0);
    CHECK(UnicodeToGB2312(out, 0x0E01) == 0);  // Thai: not in the code page
    CHECK(same(out, "\x3F\x55", 2));

    fill(out, "", 0);
    CHECK(imported_unit_encoder(out, 0xABCD4E2Du) == 0);
    CHECK(same(out, "\xD6\xD0\x55", 3));

    unit = 0x00E9;
    fill(out, "", 0);
    UnicodeToUTF_8(out, &unit);
    CHECK(same(out, "\xE0\x83\xA9\x55", 4));

    fill(in, "\xE4\xB8\xAD", 3);
    unit = 0;
    CHECK(UTF_8ToUnicode(&unit, in) == 0);
    CHECK(unit == 0x4E2D);

    fill(in, "\xBC\xF2\xCC\xE5\xD6\xD0\0", 7);
    CHECK(GB2312ToGBK(in) == 0);
    CHECK(same(in, "\xBA\x86\xF3\x77\xD6\xD0\0\x55", 8));
    CHECK(GBKToGB2321(in) == 0);
    CHECK(same(in, "\xBC\xF2\xCC\xE5\xD6\xD0\0\x55", 8));

    CHECK(fnVantrel() == 42);
    CHECK(nVantrel == 0);
    nVantrel = 7;
    CHECK(fnVantrel() == 42 && nVantrel == 7);
    nVantrel = 0;

    // The constructor returns the object it was given.
    alignas(8) static char storage[2][8];
    CVantrel* object = reinterpret_cast<CVantrel*>(storage[0]);
    CHECK(imported_constructor(object) == object);

    // Copy assignment returns the object assigned to, and pops its
    // argument on x86 as a __thiscall callee must.
    CVantrel a;
    CVantrel b;
    decltype(sizeof 0) sp_before, sp_after;
    STACK_POINTER(sp_before);
    CVantrel& result = (a = b);
    STACK_POINTER(sp_after);
    CHECK(&result == &a);
    CHECK(sp_before == sp_after);

    // The C interface: results returned by value, caller-owned state.
    CHECK(vantrel_version() == VANTREL_VERSION_MAJOR * 1000000u + VANTREL_VERSION_MINOR * 1000u +
                                   VANTREL_VERSION_PATCH);
    vantrel_result r;
    fill(in, gbk, 3);
    fill(out, "", 0);
    CHECK(vantrel_convert(VANTREL_GBK_TO_UTF8, VANTREL_FAIL, in, 3, out, 12, &r, nullptr) == 0);
    CHECK(r.status == VANTREL_INPUT_EMPTY && r.read == 3 && r.written == 4 && r.replaced == 0);
    CHECK(same(out, "\x41\xE4\xB8\xAD", 4));

    // A character cut by a chunk's end, completed by the next call.
    vantrel_coder coder;
    CHECK(vantrel_coder_init(&coder, VANTREL_UTF8_TO_GBK, VANTREL_REPLACE) == 0);
    fill(out, "", 0);
    r = vantrel_coder_convert(&coder, "\xE4\xB8", 2, out, 8, 0);
    CHECK(r.status == VANTREL_INPUT_EMPTY && r.read == 2 && r.written == 0);
    r = vantrel_coder_convert(&coder, "\xAD\xF0\x9F\x98\x80", 5, out, 8, 1);
    CHECK(r.status == VANTREL_INPUT_EMPTY && r.read == 5 && r.written == 3 && r.replaced == 1);
    CHECK(same(out, "\xD6\xD0\x3F", 3));
    CHECK(vantrel_coder_init(&coder, static_cast<vantrel_conversion>(8), VANTREL_REPLACE) == -1);

    // A bad input, described.
    static const unsigned short units[] = {0x41, 0xDC00};
    CHECK(vantrel_coder_init(&coder, VANTREL_UTF16_TO_GBK, VANTREL_FAIL) == 0);
    r = vantrel_coder_convert(&coder, units, 2, out, 8, 1);
    CHECK(r.status == VANTREL_MALFORMED && r.read == 2 && r.written == 1);
    vantrel_bad_input bad;
    vantrel_coder_bad_input(&coder, &bad);
    CHECK(bad.offset == 1 && bad.length == 1 && bad.code_point == 0xDC00);
    static const char expected[] = "malformed UTF-16: unpaired surrogate DC00 at unit 1";
    char message[VANTREL_MESSAGE_MAX];
    CHECK(vantrel_describe(&bad, message, sizeof message) == sizeof expected - 1);
    CHECK(same(message, expected, sizeof expected));

    // Simplified to traditional: 白发 to 白髮, in UTF-8 and in GBK.
    fill(out, "", 0);
    r = vantrel_map_utf8(VANTREL_S2T, VANTREL_BY_PHRASE, VANTREL_FAIL, 0,
                         "\xE7\x99\xBD\xE5\x8F\x91", 6, out, 18, 0, nullptr);
    CHECK(r.status == VANTREL_INPUT_EMPTY && r.read == 6 && r.written == 6);
    CHECK(same(out, "\xE7\x99\xBD\xE9\xAB\xAE", 6));
    fill(in, "\xB0\xD7\xB7\xA2", 4);
    CHECK(vantrel_map_gbk_in_place(VANTREL_S2T, VANTREL_BY_PHRASE, in, 4, 0) == 4);
    CHECK(same(in, "\xB0\xD7\xF3\x8C\x55", 5));
    return 0;
#undef CHECK
}

}  // namespace

extern "C" int __stdcall vantrel_client_entry(void*) { return run_checks(); }
