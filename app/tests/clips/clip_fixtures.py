#!/usr/bin/env python3
"""Fixtures for the clip tests, written with the standard library alone.

  acid IN OUT TEMPO BEATS   copy a WAV and add an 'acid' chunk (loop tempo, beats, 4/4)
"""
import struct
import sys


def read_chunks(data):
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit("not a WAV file")
    chunks = []
    pos = 12
    while pos + 8 <= len(data):
        cid, size = struct.unpack_from("<4sI", data, pos)
        chunks.append((cid, data[pos + 8:pos + 8 + size]))
        pos += 8 + size + (size & 1)
    return chunks


def write_wav(path, chunks):
    body = b"WAVE"
    for cid, payload in chunks:
        body += struct.pack("<4sI", cid, len(payload)) + payload
        if len(payload) & 1:
            body += b"\0"
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def acid(src, dst, tempo, beats):
    chunks = read_chunks(open(src, "rb").read())
    # flags (bit 1 root note set), root note (60 = C), two reserved, beats,
    # meter denominator, meter numerator, tempo.
    payload = struct.pack("<IHHfIHHf", 2, 60, 0, 0.0, int(beats), 4, 4, float(tempo))
    assert len(payload) == 24
    fmt = [c for c in chunks if c[0] == b"fmt "]
    rest = [c for c in chunks if c[0] != b"fmt "]
    write_wav(dst, fmt + [(b"acid", payload)] + rest)


if __name__ == "__main__":
    if sys.argv[1] == "acid":
        acid(sys.argv[2], sys.argv[3], float(sys.argv[4]), int(sys.argv[5]))
    else:
        raise SystemExit("unknown command " + sys.argv[1])
