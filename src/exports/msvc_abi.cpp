// SPDX-License-Identifier: Apache-2.0
// Entry points for programs built with Microsoft's compiler, where its ABI
// differs from GCC's (Windows builds only). Every other export under its
// Microsoft name is the GNU-named function itself (the generated .def files
// in src/exports/generated map one name to the other): free functions are
// __cdecl in both, and member functions are __thiscall on x86 in both.
//
// Constructors differ: Microsoft's return `this` (EAX on x86, RAX on x64),
// GCC's return nothing, and code built by Microsoft's compiler may use the
// returned pointer. The shim constructs the object with the library's own
// constructor and returns it; on x86 it takes `this` in ECX like any
// __thiscall member.
#if defined(_WIN32)
#include <new>

#include "Vantrel.h"

#if defined(__i386__)
#define VANTREL_MSVC_MEMBER __attribute__((thiscall))
#else
#define VANTREL_MSVC_MEMBER
#endif

namespace vantrel {
namespace frame {

// Exported as ??0CVantrel@@QAE@XZ (x86) and ??0CVantrel@@QEAA@XZ (x64).
extern "C" VANTREL_MSVC_MEMBER CVantrel* vantrel_msvc_construct_CVantrel(CVantrel* self);

extern "C" VANTREL_MSVC_MEMBER CVantrel* vantrel_msvc_construct_CVantrel(CVantrel* self) {
    return ::new (static_cast<void*>(self)) CVantrel;
}

}  // namespace frame
}  // namespace vantrel
#endif
