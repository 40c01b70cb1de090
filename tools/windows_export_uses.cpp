// SPDX-License-Identifier: Apache-2.0
// Uses every item that include/Vantrel.h exports, so that a compiler's
// undefined symbols for this file are the export names it expects from the
// DLL. tools/gen_windows_exports.py compiles it for Microsoft's ABI (clang)
// and for mingw's (GCC) and pairs the two sets of names.
#include "Vantrel.h"

void use_every_export(char* bytes, unsigned short* unit) {
    GB2312ToUTF_8(bytes, bytes, 1);
    GBKToUTF_8(bytes, bytes, 1);
    UTF_8ToGB2312(bytes, bytes, 1);
    UTF_8ToGBK(bytes, bytes);
    GB2312ToUnicode(bytes, bytes, 2);
    GBKToUnicode(bytes, bytes, 2);
    Gb2312ToUnicode(unit, bytes);
    UnicodeToGB2312(bytes, *unit);
    UnicodeToUTF_8(bytes, unit);
    UTF_8ToUnicode(unit, bytes);
    GB2312ToGBK(bytes);
    GBKToGB2321(bytes);
    nVantrel = fnVantrel();
    CVantrel a;
    CVantrel b;
    a = b;
}
