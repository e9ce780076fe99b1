#!/usr/bin/env python3
"""Reads an effect settings record with struct and prints its fields, one per line.

usage: read_settings.py <kind> <file>; kind is eq, compressor, reverb, flanger,
chorus, delay or distortion. Exits 1 when the size or the layout is wrong.
"""
import struct
import sys
import uuid

LAYOUTS = {
    "eq": ("<128s16s21d", 312),
    "compressor": ("<128s16s6d", 192),
    "reverb": ("<128s16s6d", 192),
    "flanger": ("<128s16s5d", 184),
    "chorus": ("<128s16s5d", 184),
    "delay": ("<128s16s5d", 184),
    "distortion": ("<128s16s3d", 168),
}

kind, path = sys.argv[1], sys.argv[2]
fmt, size = LAYOUTS[kind]
data = open(path, "rb").read()
if struct.calcsize(fmt) != size or len(data) != size:
    print(f"size {len(data)}, expected {size}")
    sys.exit(1)
fields = struct.unpack(fmt, data)
name = fields[0].split(b"\0", 1)[0].decode("utf-8")
print(f"name={name}")
print(f"guid={uuid.UUID(bytes_le=fields[1])}")
for value in fields[2:]:
    print(repr(value))
