// SPDX-License-Identifier: Apache-2.0
// VANTREL_HIDDEN marks a library-wide object (a table, the kernels table)
// as the library's own, so that code in the library reaches it directly
// rather than through the global offset table, which the compiler would
// reload after every byte store in a loop. Windows DLLs export only what
// is marked for export and have no such table: there it is empty.
#ifndef VANTREL_GENERIC_VISIBILITY_H
#define VANTREL_GENERIC_VISIBILITY_H

#if defined(__GNUC__) && !defined(_WIN32)
#define VANTREL_HIDDEN __attribute__((visibility("hidden")))
#else
#define VANTREL_HIDDEN
#endif

#endif  // VANTREL_GENERIC_VISIBILITY_H
