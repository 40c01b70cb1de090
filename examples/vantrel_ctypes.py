#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
# Vantrel from Python through its C interface (vantrel_c.h), with ctypes and
# no compiled extension: GBK to UTF-8 in chunks, the same text strictly,
# then simplified to traditional characters.
# Usage: vantrel_ctypes.py [LIBRARY]   (default: the system's libvantrel)
import ctypes
import ctypes.util
import sys

# The structs of vantrel_c.h; their sizes and layouts never change within
# a major version. Enumerations are C ints.
class Coder(ctypes.Structure):
    _fields_ = [("reserved", ctypes.c_uint64 * 16)]

class Result(ctypes.Structure):
    _fields_ = [("status", ctypes.c_int), ("read", ctypes.c_size_t),
                ("written", ctypes.c_size_t), ("replaced", ctypes.c_size_t)]

class BadInput(ctypes.Structure):
    _fields_ = [("status", ctypes.c_int), ("encoding", ctypes.c_int),
                ("offset", ctypes.c_size_t), ("length", ctypes.c_size_t),
                ("code_point", ctypes.c_uint32), ("bytes", ctypes.c_ubyte * 4),
                ("byte_count", ctypes.c_ubyte), ("reserved", ctypes.c_ubyte * 3)]

GBK_TO_UTF8, REPLACE, FAIL, INPUT_EMPTY, S2T, BY_PHRASE = 0, 0, 1, 0, 0, 0

name = sys.argv[1] if len(sys.argv) > 1 else ctypes.util.find_library("vantrel")
lib = ctypes.CDLL(name)
lib.vantrel_version_string.restype = ctypes.c_char_p
lib.vantrel_coder_init.argtypes = [ctypes.POINTER(Coder), ctypes.c_int, ctypes.c_int]
lib.vantrel_coder_convert.restype = Result
lib.vantrel_coder_convert.argtypes = [ctypes.POINTER(Coder), ctypes.c_char_p, ctypes.c_size_t,
                                      ctypes.c_char_p, ctypes.c_size_t, ctypes.c_int]
lib.vantrel_max_output_length.restype = ctypes.c_size_t
lib.vantrel_max_output_length.argtypes = [ctypes.c_int, ctypes.c_size_t]
lib.vantrel_convert.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t,
                                ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(Result),
                                ctypes.POINTER(BadInput)]
lib.vantrel_describe.restype = ctypes.c_size_t
lib.vantrel_describe.argtypes = [ctypes.POINTER(BadInput), ctypes.c_char_p, ctypes.c_size_t]
lib.vantrel_map_utf8.restype = Result
lib.vantrel_map_utf8.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_size_t,
                                 ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p,
                                 ctypes.c_size_t, ctypes.c_int, ctypes.POINTER(BadInput)]
lib.vantrel_map_utf8_max_output_length.restype = ctypes.c_size_t
lib.vantrel_map_utf8_max_output_length.argtypes = [ctypes.c_size_t]

print("Vantrel", lib.vantrel_version_string().decode())

# "白发北斗 2048" in GBK, then a lead byte 81 that no trail byte follows.
gbk = b"\xB0\xD7\xB7\xA2\xB1\xB1\xB6\xB7 2048 \x81!"

# Streaming, 5 bytes at a time (a chunk may cut a character in two), into
# a buffer that always takes a whole chunk.
coder = Coder()
lib.vantrel_coder_init(ctypes.byref(coder), GBK_TO_UTF8, REPLACE)
room = lib.vantrel_max_output_length(GBK_TO_UTF8, 5)
buffer = ctypes.create_string_buffer(room)
utf8, replaced = b"", 0
for start in range(0, len(gbk) + 1, 5):
    chunk = gbk[start:start + 5]
    r = lib.vantrel_coder_convert(ctypes.byref(coder), chunk, len(chunk), buffer, room,
                                  start + 5 > len(gbk))
    assert r.status == INPUT_EMPTY
    utf8 += buffer.raw[:r.written]
    replaced += r.replaced
print("UTF-8: %s (%d replaced)" % (utf8.decode(), replaced))

# Strict: the first bad input stops the conversion and is described.
result, bad = Result(), BadInput()
out = ctypes.create_string_buffer(lib.vantrel_max_output_length(GBK_TO_UTF8, len(gbk)))
lib.vantrel_convert(GBK_TO_UTF8, FAIL, gbk, len(gbk), out, len(out), ctypes.byref(result),
                    ctypes.byref(bad))
message = ctypes.create_string_buffer(96)
lib.vantrel_describe(ctypes.byref(bad), message, len(message))
print("Strict:", message.value.decode())

# Simplified to traditional, by phrase, in UTF-8.
mapped = ctypes.create_string_buffer(lib.vantrel_map_utf8_max_output_length(len(utf8)))
r = lib.vantrel_map_utf8(S2T, BY_PHRASE, REPLACE, 0, utf8, len(utf8), mapped, len(mapped), 0,
                         None)
print("Traditional:", mapped.raw[:r.written].decode())
