// SPDX-License-Identifier: Apache-2.0
// The Windows module entry: nothing to set up or tear down on any
// notification. ELF shared objects need no entry.
#if defined(_WIN32)
#include <windows.h>

BOOL APIENTRY DllMain(HMODULE module, DWORD reason, LPVOID reserved) {
    (void)module;
    (void)reason;
    (void)reserved;
    return TRUE;
}
#endif
