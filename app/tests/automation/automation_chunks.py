#!/usr/bin/env python3
"""Independent writer and reader of the clip-envelope chunks ('Env4' 9.0 and
1.0, 'Envl') and the MIDI-learn chunks ("MLSH"/"MLSD"), built from the stored
layouts with struct only.

  automation_chunks.py make DIR   writes the fixtures into DIR
  automation_chunks.py read FILE  prints the chunks of a RIFF file as JSON
"""
import json
import struct
import sys
from pathlib import Path


def chunk(cid, data):
    pad = b"\0" if len(data) % 2 else b""
    return cid.encode("ascii") + struct.pack("<I", len(data)) + data + pad


def riff(chunks, form="TEST"):
    body = form.encode("ascii") + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def header(version, n):
    return struct.pack("<di", version, n) + bytes(68)


def env4_v9(records, count=None):
    data = header(9.0, len(records) if count is None else count)
    for t, time, value, line, pv, po in records:
        data += struct.pack("<ii dd ii dd", t, 0, time, value, line, 0, pv, po)
    return data


def env4_v1(records):
    data = header(1.0, len(records))
    for t, time, value in records:
        data += struct.pack("<iidd", t, 0, time, value)
    return data


def envl(records):
    data = header(1.0, len(records))
    for t, ms, value in records:
        data += struct.pack("<iid", t, ms, value)
    return data


def mlsd(kind, effect_id=0, track_id=0, version=1.1):
    return chunk("MLSD", struct.pack("<diiii", version, kind, effect_id, track_id, 0))


def make(out):
    out = Path(out)
    out.mkdir(parents=True, exist_ok=True)
    v9 = [
        (0, 0.0, 1.0, 0, 0.5, 0.5),
        (0, 500.0, 0.5, 1, 0.25, 0.75),
        (0, 500.0, 0.6, 0, 0.5, 0.5),  # not later: 501
        (0, 1000.0, 0.8, 0, 0.5, 0.5),
        (1, -5.0, 0.1, 0, 0.5, 0.5),  # negative: skipped
        (1, 0.0, 0.5, 0, 0.5, 0.5),
        (1, 2000.0, 0.25, 0, 0.5, 0.5),
        (6, 100.0, 3.0, 0, 0.5, 0.5),  # a single point: reset
        (7, 10.0, 1.0, 0, 0.5, 0.5),  # no such envelope
    ]
    (out / "env4_v9.riff").write_bytes(riff([chunk("Env4", env4_v9(v9))]))
    (out / "env4_v9_inflated.riff").write_bytes(riff([chunk("Env4", env4_v9(v9[:4], count=50))]))
    v1 = [(0, 0.0, 0.2), (0, 250.0, 0.4), (0, 750.0, 0.9), (2, 0.0, 0.3), (2, 400.0, 0.7), (6, 0.0, 1.0), (6, 9.0, 1.0)]
    (out / "env4_v1.riff").write_bytes(riff([chunk("Env4", env4_v1(v1))]))
    old = [(0, 0, 0.1), (0, 300, 0.9), (0, 300, 0.4), (1, 100, 0.7), (5, 0, 0.2), (5, 600, 0.3)]
    (out / "envl.riff").write_bytes(riff([chunk("Envl", envl(old))]))

    # Three mappings (count field two), each followed by its own data chunk,
    # and a chunk of the next part of the project after them.
    mappings = [
        chunk("MLSH", struct.pack("<di", 1.1, 2) + bytes(4)),
        mlsd(1), chunk("MAPD", struct.pack("<ii", 1, 11)),
        mlsd(3, 4242, 77), chunk("MAPD", struct.pack("<ii", 3, 33)),
        mlsd(5), chunk("MAPD", struct.pack("<ii", 5, 55)),
        chunk("PERF", b"next"),
    ]
    (out / "mlsh.riff").write_bytes(riff(mappings))
    bad_version = [
        chunk("MLSH", struct.pack("<di", 1.1, 1) + bytes(4)),
        mlsd(1, version=1.0), chunk("MAPD", struct.pack("<ii", 1, 99)),
        mlsd(5), chunk("MAPD", struct.pack("<ii", 5, 56)),
        chunk("PERF", b"next"),
    ]
    (out / "mlsh_bad_version.riff").write_bytes(riff(bad_version))


def parse_chunk(cid, data):
    if cid == "Env4" and len(data) >= 80:
        version, n = struct.unpack_from("<di", data, 0)
        size = 48 if version == 9.0 else 24
        records = []
        for k in range(n):
            o = 80 + size * k
            if size == 48:
                t, z1, time, value, line, z2, pv, po = struct.unpack_from("<iiddiidd", data, o)
                records.append({"type": t, "time": time, "value": value, "line": line, "pivotValue": pv,
                                "pivotOffset": po, "zero": z1 | z2})
        return {"id": cid, "version": version, "n": n, "size": len(data),
                "headerZero": data[12:80] == bytes(68), "records": records}
    if cid == "MLSH":
        version, count = struct.unpack_from("<di", data, 0)
        return {"id": cid, "version": version, "count": count, "size": len(data)}
    if cid == "MLSD":
        version, kind, effect, track, zero = struct.unpack_from("<diiii", data, 0)
        return {"id": cid, "version": version, "kind": kind, "effect": effect, "track": track, "zero": zero,
                "size": len(data)}
    return {"id": cid, "size": len(data), "hex": data.hex()}


def read(path):
    data = Path(path).read_bytes()
    assert data[:4] == b"RIFF"
    pos, end, chunks = 12, 8 + struct.unpack_from("<I", data, 4)[0], []
    while pos + 8 <= end:
        cid = data[pos:pos + 4].decode("ascii")
        size = struct.unpack_from("<I", data, pos + 4)[0]
        chunks.append(parse_chunk(cid, data[pos + 8:pos + 8 + size]))
        pos += 8 + size + (size & 1)
    print(json.dumps(chunks))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "read":
        read(sys.argv[2])
