#!/usr/bin/env python3
"""Fixtures for the clip tests, written with the standard library alone.

  acid IN OUT TEMPO BEATS   copy a WAV and add an 'acid' chunk (loop tempo, beats, 4/4)
  clpa OUT VERSION ABS REL [key=value ...]
                            a project-like RIFF holding one 'ClpA' record of that
                            version's layout, then 'AcWh' (and 'AcWm'); keys:
                            name, position, length, crop, loopstart, loopend, rate,
                            pitch, tempo, followtempo, channels, colour, scale,
                            markers (count), size (chunk size), key, snap, libid
  legacy OUT PATH NAME POS LEN YPOS
                            the older 'atom', 'sref', 'envl', 'pcmc', 'zbr2' run
  dump FILE                 prints the 'ClpA' fields of a file the program wrote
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


def riff(path, chunks, form=b"PLV1"):
    body = form
    for cid, payload in chunks:
        body += struct.pack("<4sI", cid, len(payload)) + payload
        if len(payload) & 1:
            body += b"\0"
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def text(value, size):
    raw = value.encode("utf-8")[:size - 1]
    return raw + b"\0" * (size - len(raw))


def clpa_record(version, absolute, relative, o):
    rec = bytearray(max(1416, int(o.get("size", 1416))))
    struct.pack_into("<d", rec, 0, version)
    rec[8:268] = text(absolute, 260)
    rec[268:528] = text(relative, 260)
    struct.pack_into("<i", rec, 528, int(o.get("libid", 0)))
    name = o.get("name", "Clip")
    pos, length, crop = float(o.get("position", 0)), float(o.get("length", 1000)), float(o.get("crop", 0))
    ls, le = float(o.get("loopstart", 0)), float(o.get("loopend", 2000))
    rate, pitch, tempo = float(o.get("rate", 1)), float(o.get("pitch", 0)), float(o.get("tempo", 120))
    key, follow = int(o.get("key", 0)), int(o.get("followtempo", 0))
    if abs(version - 1.0) < 1e-9:
        struct.pack_into("<iii", rec, 532, int(pos), int(length), int(crop))
        struct.pack_into("<dd", rec, 544, ls, le)
        struct.pack_into("<dd", rec, 568, rate, pitch)
        rec[584:840] = text(name, 256)
        struct.pack_into("<i", rec, 840, int(o.get("snap", 0)))
        struct.pack_into("<i", rec, 848, key)
        struct.pack_into("<d", rec, 856, tempo)
        rec[864] = follow
    elif abs(version - 1.1) < 1e-9:
        struct.pack_into("<i", rec, 532, int(pos))
        struct.pack_into("<dddd", rec, 536, length, crop, ls, le)
        struct.pack_into("<dd", rec, 576, rate, pitch)
        rec[592:848] = text(name, 256)
        struct.pack_into("<i", rec, 848, int(o.get("snap", 0)))
        struct.pack_into("<i", rec, 856, key)
        struct.pack_into("<d", rec, 864, tempo)
        rec[872] = follow
    else:
        struct.pack_into("<ddddd", rec, 536, pos, length, crop, ls, le)
        struct.pack_into("<dd", rec, 584, rate, pitch)
        if version < 1.3 - 1e-9:
            rec[600:856] = text(name, 256)
            struct.pack_into("<i", rec, 856, int(o.get("snap", 0)))
        else:
            rec[600:860] = text(name, 260)
            struct.pack_into("<d", rec, 1008, float(o.get("snap", 0)))
            struct.pack_into("<i", rec, 964, 1)
            rec[980] = 1
            struct.pack_into("<i", rec, 984, 10)
            struct.pack_into("<ii", rec, 996, 4, 4)
            struct.pack_into("<dd", rec, 1032, 1.0, 1.0)
        struct.pack_into("<i", rec, 864, key)
        struct.pack_into("<d", rec, 872, tempo)
        rec[880] = follow
        struct.pack_into("<i", rec, 900, int(o.get("channels", 3)))
        struct.pack_into("<d", rec, 944, 1.0)
        if version >= 1.4 - 1e-9:
            struct.pack_into("<i", rec, 1076, 1)
            if "ara" in o:
                rec[1064] = 1
                struct.pack_into("<ii", rec, 1068, int(o["ara"]), int(o["ara"]) + 1)
                struct.pack_into("<i", rec, 1080, 2)
        if version >= 1.6 - 1e-9:
            struct.pack_into("<i", rec, 1088, int(o.get("colour", 9)))
            rec[1092] = 1
            struct.pack_into("<i", rec, 1356, int(o.get("scale", 0)))
    return bytes(rec[:int(o.get("size", 1416))])


def clpa(path, version, absolute, relative, options):
    o = dict(a.split("=", 1) for a in options)
    chunks = [(b"ClpA", clpa_record(version, absolute, relative, o))]
    markers = int(o.get("markers", 0))
    chunks.append((b"AcWh", struct.pack("<i", markers)))
    if markers >= 2:
        chunks.append((b"AcWm", b"".join(struct.pack("<dd", i * 500.0, i * 450.0) for i in range(markers))))
    riff(path, chunks)


def legacy(path, sound, name, pos, length, ypos):
    atom = bytearray(552)
    struct.pack_into("<dii", atom, 0, 1.0, int(length), int(pos))
    atom[16:528] = text(name, 512)
    struct.pack_into("<ddi", atom, 528, 0.0, float(length), 0)
    pcmc = struct.pack("<dd?7xd", 0.0, 1.0, True, 0.0)
    zbr2 = struct.pack("<12xi8x", int(ypos))
    envl = b"envl"
    body = [(b"atom", bytes(atom)), (b"sref", text(sound, 260)), (b"LIST", envl), (b"pcmc", pcmc), (b"zbr2", zbr2)]
    riff(path, body)


def dump(path):
    data = open(path, "rb").read()
    pos = 12
    while pos + 8 <= len(data):
        cid, size = struct.unpack_from("<4sI", data, pos)
        payload = data[pos + 8:pos + 8 + size]
        if cid == b"ClpA":
            rec = payload
            fields = {
                "size": size,
                "version": struct.unpack_from("<d", rec, 0)[0],
                "absolute": rec[8:268].split(b"\0")[0].decode(),
                "relative": rec[268:528].split(b"\0")[0].decode(),
                "position": struct.unpack_from("<d", rec, 536)[0],
                "length": struct.unpack_from("<d", rec, 544)[0],
                "name": rec[600:860].split(b"\0")[0].decode(),
                "tempo": struct.unpack_from("<d", rec, 872)[0],
                "channels": struct.unpack_from("<i", rec, 900)[0],
                "colour": struct.unpack_from("<i", rec, 1088)[0],
                "ara": "%d/%d/%d/%d" % ((rec[1064],) + struct.unpack_from("<ii", rec, 1068) + struct.unpack_from("<i", rec, 1080)),
                "pad": sum(rec[1360:1416]) + sum(rec[532:536]) + sum(rec[580:584]),
            }
            print(" ".join("%s=%s" % kv for kv in fields.items()))
        else:
            print("chunk=%s size=%d" % (cid.decode(), size))
        pos += 8 + size + (size & 1)


if __name__ == "__main__":
    if sys.argv[1] == "clpa":
        clpa(sys.argv[2], float(sys.argv[3]), sys.argv[4], sys.argv[5], sys.argv[6:])
        sys.exit(0)
    if sys.argv[1] == "legacy":
        legacy(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6], sys.argv[7])
        sys.exit(0)
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
        sys.exit(0)
    if sys.argv[1] == "acid":
        acid(sys.argv[2], sys.argv[3], float(sys.argv[4]), int(sys.argv[5]))
    else:
        raise SystemExit("unknown command " + sys.argv[1])
