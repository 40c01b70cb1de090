# SPDX-License-Identifier: Apache-2.0
# Windows builds with mingw-w64 GCC (cmake/mingw-w64-*.cmake, presets
# windows-x64 and windows-x86). Included from CMakeLists.txt before the
# library's targets are made.
#
# vantrel.dll exports every item under two names: the GNU one, which the
# declarations of include/Vantrel.h export themselves, and the one Microsoft's
# compiler gives it, from the generated module-definition file of the
# architecture (src/exports/generated/vantrel_msvc_*.def). The C functions of
# include/vantrel_c.h have one name in both ABIs, exported by their
# declarations. Beside mingw's import library libvantrel.dll.a the build
# makes vantrel.lib, an import library of the Microsoft names and the C
# names for Microsoft's linker (llvm-dlltool).
# The DLL and every program link the GCC runtime statically, so that the DLL
# needs no DLL that Windows does not ship.

list(APPEND VANTREL_SOURCES src/exports/module_entry.cpp)
if(NOT MINGW)
  return()
endif()
list(APPEND VANTREL_SOURCES src/exports/msvc_abi.cpp)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(VANTREL_WINDOWS_ARCH x64)
  set(VANTREL_DLLTOOL_MACHINE i386:x86-64)
else()
  set(VANTREL_WINDOWS_ARCH x86)
  set(VANTREL_DLLTOOL_MACHINE i386)
endif()

# libstdc++, libgcc and winpthreads linked in: no libstdc++-6.dll,
# libgcc_s_*.dll or libwinpthread-1.dll beside the DLL and the programs.
add_link_options(-static)

# Programs and the DLL in one folder, so that the programs find the DLL.
if(NOT CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endif()

# Cross-built programs (tests) run under wine through cmake/wine_run.sh, in
# a prefix of the build's own, with no display and no debug output. The
# script picks the wine loader that this host can start, and exits 77 with
# its reason for x86 programs on a host that runs no 32-bit code: the
# Windows tests declare 77 as "skipped".
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VANTREL_WINE wine)
  if(VANTREL_WINE OR EXISTS /usr/lib/wine/wine64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env
      WINEPREFIX=${PROJECT_BINARY_DIR}/wine WINEDEBUG=-all
      "WINEDLLOVERRIDES=mscoree,mshtml=" --unset=DISPLAY --unset=WAYLAND_DISPLAY
      ${PROJECT_SOURCE_DIR}/cmake/wine_run.sh ${VANTREL_WINDOWS_ARCH})
  endif()
endif()
set(VANTREL_WINDOWS_SKIPPED_CODE 77)

# vantrel.lib, when llvm-dlltool is at hand.
find_program(VANTREL_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14)
if(VANTREL_LLVM_DLLTOOL)
  set(VANTREL_MSVC_IMPORT_LIBRARY ${PROJECT_BINARY_DIR}/vantrel.lib)
else()
  message(WARNING "llvm-dlltool not found: no vantrel.lib for Microsoft's linker")
endif()

# The rest needs the library target; it runs when this folder is done.
function(vantrel_windows_library)
  set(def ${PROJECT_SOURCE_DIR}/src/exports/generated/vantrel_msvc_${VANTREL_WINDOWS_ARCH}.def)
  # vantrel.dll, with mingw's import library libvantrel.dll.a.
  set_target_properties(vantrel PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
  # Release builds leave out the symbol tables and the debug information
  # of the GCC runtime's static libraries.
  target_link_options(vantrel PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
  target_sources(vantrel PRIVATE ${def})

  # vantrel.lib: the Microsoft names and the C names, variables marked DATA.
  if(NOT VANTREL_MSVC_IMPORT_LIBRARY)
    return()
  endif()
  file(STRINGS ${def} entries REGEX "^  ")
  set(imports "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "=[^ ]+" "" entry "${entry}")
    string(APPEND imports "${entry}\n")
  endforeach()
  # The C functions of vantrel_c.h, under their plain names in both ABIs
  # (the DLL exports them through their declarations).
  file(STRINGS ${PROJECT_SOURCE_DIR}/include/vantrel_c.h c_declarations
    REGEX "^VANTREL_C_API .*[ *](vantrel_[a-z0-9_]+)\\(")
  foreach(declaration IN LISTS c_declarations)
    string(REGEX MATCH "(vantrel_[a-z0-9_]+)\\(" name "${declaration}")
    string(APPEND imports "  ${CMAKE_MATCH_1}\n")
  endforeach()
  set(import_def ${PROJECT_BINARY_DIR}/vantrel_msvc_imports.def)
  file(GENERATE OUTPUT ${import_def}
    CONTENT "LIBRARY $<TARGET_FILE_NAME:vantrel>\nEXPORTS\n${imports}")
  set(lib ${VANTREL_MSVC_IMPORT_LIBRARY})
  add_custom_command(OUTPUT ${lib}
    COMMAND ${VANTREL_LLVM_DLLTOOL} -m ${VANTREL_DLLTOOL_MACHINE} -d ${import_def} -l ${lib}
    DEPENDS ${import_def} ${def} ${PROJECT_SOURCE_DIR}/include/vantrel_c.h
    COMMENT "Import library for Microsoft's linker: vantrel.lib")
  add_custom_target(vantrel_msvc_import_library ALL DEPENDS ${lib})
  if(VANTREL_INSTALL)
    install(FILES ${lib} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
endfunction()
cmake_language(DEFER CALL vantrel_windows_library)
