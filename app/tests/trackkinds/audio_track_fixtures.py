#!/usr/bin/env python3
"""Audio track chunks written from the file layout alone, for the track-kinds
tests, and a reader of what the program wrote.

  audio_track_fixtures.py write OUT.riff JSON   -- one 'TrkA' track in a RIFF 'TEST' form
  audio_track_fixtures.py dump IN.riff          -- the chunk ids and the record's fields as JSON

JSON keys of `write`: version (float), size (record bytes, default 1328), and
any field name of FIELDS; lanes (list of column flags), sends (list of
[legacy flag, number, level, mode]), chain (bool: an empty "EfxL" list,
default true), extra (list of [id, hex bytes]) appended at the end.
"""
import json
import struct
import sys

# name: (offset, struct format)
FIELDS = {
    "version": (0, "<d"),
    "name": (8, "256s"),
    "icon": (264, "260s"),
    "volume": (528, "<d"),
    "pan": (536, "<d"),
    "muted": (544, "B"),
    "soloed": (545, "B"),
    "engineArmed": (546, "B"),
    "engineDevice": (548, "<i"),
    "engineChannel": (552, "<i"),
    "driverAtSave": (556, "<i"),
    "monitoring": (560, "B"),
    "colour": (564, "<I"),
    "frozen": (568, "B"),
    "frozenPath": (569, "260s"),
    "selected": (829, "B"),
    "height": (832, "<i"),
    "clipCount": (836, "<i"),
    "armed": (840, "B"),
    "inputDriver": (844, "<i"),
    "inputDevice": (848, "<i"),
    "inputChannel": (852, "<i"),
    "hasVolumeEnv": (856, "B"),
    "hasPanEnv": (857, "B"),
    "sendAutomationCount": (860, "<i"),
    "laneKind": (864, "<i"),
    "laneEffect": (868, "<i"),
    "laneTarget": (872, "<i"),
    "effectCount": (876, "<i"),
    "lanesShown": (880, "B"),
    "laneHeight": (884, "<i"),
    "eqLow": (888, "<d"),
    "eqMid": (896, "<d"),
    "eqHigh": (904, "<d"),
    "windowOpen": (912, "B"),
    "sendCount": (924, "<i"),
    "tuner": (936, "B"),
    "destinationKind": (940, "<i"),
    "destinationNumber": (944, "<i"),
    "hasParent": (948, "B"),
    "parentNumber": (952, "<i"),
    "recordMode": (956, "<i"),
    "laneCount": (960, "<i"),
    "hiddenInMixer": (972, "B"),
    "namedByUser": (973, "B"),
    "iconByUser": (974, "B"),
    "deviceName": (975, "64s"),
    "trackID": (1104, "<I"),
    "automationLaneCount": (1108, "<i"),
    "volumeLocked": (1112, "B"),
    "panLocked": (1113, "B"),
    "parentID": (1116, "<I"),
    "group": (1128, "<Q"),
    "armedForPerformance": (1136, "B"),
    "engineTrackID": (1140, "<I"),
    "preamp": (1144, "<d"),
    "compressor": (1152, "<d"),
    "peqLowGain": (1160, "<d"),
    "peqLowShelf": (1176, "B"),
    "peqHighShelf": (1248, "B"),
    "compressorOn": (1249, "B"),
    "preampOn": (1250, "B"),
    "peqOn": (1251, "B"),
    "gainDb": (1256, "<d"),
    "fromEffect": (1264, "B"),
    "effectID": (1268, "<i"),
    "swap": (1272, "B"),
    "mono": (1275, "B"),
    "width": (1280, "<d"),
}


def chunk(cid, data):
    body = cid.encode("ascii") + struct.pack("<I", len(data)) + data
    return body + (b"\0" if len(data) % 2 else b"")


def record(spec):
    size = spec.get("size", 1328)
    buf = bytearray(max(size, 1328))
    values = {"version": spec.get("version", 1.5), "volume": 1.0, "inputDevice": -1, "inputChannel": 2,
              "engineChannel": 2, "laneCount": 1, "height": 80, "width": 1.0, "colour": 0x00336699}
    values.update({k: v for k, v in spec.items() if k in FIELDS})
    for name, value in values.items():
        offset, fmt = FIELDS[name]
        if fmt.endswith("s"):
            value = value.encode("utf-8")
        struct.pack_into(fmt, buf, offset, value)
    return bytes(buf[:size])


def write(path, spec):
    body = chunk("TrkA", record(spec))
    version = spec.get("version", 1.5)
    lanes = spec["lanes"] if "lanes" in spec else [0] * spec.get("laneCount", 1)
    if version >= 1.5 - 1e-9:
        for flag in lanes:
            body += chunk("LanI", struct.pack("<iB31x", -1, flag))
    for legacy, number, level, mode in spec.get("sends", []):
        body += chunk("SenI", struct.pack("<B3xid i28x", legacy, number, level, mode))
    if spec.get("chain", True):
        body += chunk("LIST", b"EfxL")
    for cid, data in spec.get("extra", []):
        body += chunk(cid, bytes.fromhex(data))
    riff = b"RIFF" + struct.pack("<I", 4 + len(body)) + b"TEST" + body
    with open(path, "wb") as out:
        out.write(riff)


def dump(path):
    data = open(path, "rb").read()
    assert data[:4] == b"RIFF" and data[8:12] == b"TEST", "not a TEST form"
    pos, end = 12, 8 + struct.unpack_from("<I", data, 4)[0]
    ids, fields = [], {}
    while pos + 8 <= end:
        cid = data[pos:pos + 4].decode("ascii")
        size = struct.unpack_from("<I", data, pos + 4)[0]
        payload = data[pos + 8:pos + 8 + size]
        ids.append([cid, size])
        if cid == "TrkA" and not fields:
            for name, (offset, fmt) in FIELDS.items():
                value = struct.unpack_from(fmt, payload, offset)[0]
                if isinstance(value, bytes):
                    value = value.split(b"\0", 1)[0].decode("utf-8", "replace")
                fields[name] = value
        pos += 8 + size + (size & 1)
    print(json.dumps({"chunks": ids, "fields": fields}))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], json.loads(sys.argv[3]))
    elif sys.argv[1] == "dump":
        dump(sys.argv[2])
