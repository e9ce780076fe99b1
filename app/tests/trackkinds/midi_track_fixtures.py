#!/usr/bin/env python3
"""MIDI track chunks written from the file layout alone, for the track-kinds
tests, and a reader of what the program wrote.

  midi_track_fixtures.py write OUT.riff JSON   -- one 'TrkM' track in a RIFF 'TEST' form
  midi_track_fixtures.py dump IN.riff          -- the chunk ids, the record's fields and the lanes as JSON

JSON keys of `write`: version (float), size (record bytes, default 2464), and
any field name of FIELDS; lanes (list of [channel, column flag]); sends (list
of [legacy flag, number, level, type]); chains (bool: empty "EfxL", "EisL" and
"Eifx" lists, default true); extra (list of [id, hex bytes]) appended at the end.
"""
import json
import struct
import sys

# name: (offset, struct format)
FIELDS = {
    "version": (0, "<d"),
    "clipCount": (8, "<i"),
    "name": (12, "256s"),
    "icon": (268, "260s"),
    "volume": (528, "<d"),
    "pan": (536, "<d"),
    "muted": (544, "B"),
    "soloed": (545, "B"),
    "engineArmed": (546, "B"),
    "engineDevice": (548, "<i"),
    "engineChannel": (552, "<i"),
    "colour": (556, "<I"),
    "selected": (560, "B"),
    "height": (564, "<i"),
    "presetCategory": (568, "260s"),
    "presetName": (828, "260s"),
    "iconAgain": (1088, "260s"),
    "presetSource": (1604, "<i"),
    "chooserViewMode": (1612, "B"),
    "frozen": (1624, "B"),
    "frozenPath": (1625, "260s"),
    "inputChannel": (1888, "<i"),
    "hasVolumeEnv": (1892, "B"),
    "hasPanEnv": (1893, "B"),
    "sendEnvelopeCount": (1896, "<i"),
    "laneKind": (1900, "<i"),
    "laneEffect": (1904, "<i"),
    "laneTarget": (1908, "<i"),
    "effectCount": (1912, "<i"),
    "lanesShown": (1916, "B"),
    "lanesHeight": (1920, "<i"),
    "eqLow": (1928, "<d"),
    "eqMid": (1936, "<d"),
    "eqHigh": (1944, "<d"),
    "windowOpen": (1952, "B"),
    "chooserOpen": (1964, "B"),
    "chooserLeft": (1968, "<i"),
    "chooserTop": (1972, "<i"),
    "sendCount": (1980, "<i"),
    "chooserRight": (1992, "<i"),
    "chooserBottom": (1996, "<i"),
    "destinationKind": (2000, "<i"),
    "destinationNumber": (2004, "<i"),
    "hasParent": (2008, "B"),
    "parentNumber": (2012, "<i"),
    "expanded": (2016, "<i"),
    "recordMode": (2020, "<i"),
    "oldLaneCount": (2024, "<i"),
    "drumMapName": (2028, "64s"),
    "carried": (2100, "<i"),
    "hiddenInMixer": (2104, "B"),
    "laneCount": (2108, "<i"),
    "inputDevice": (2112, "<i"),
    "namedByUser": (2116, "B"),
    "iconByUser": (2117, "B"),
    "deviceName": (2118, "64s"),
    "trackID": (2184, "<I"),
    "chooserSplit": (2192, "<d"),
    "automationLaneCount": (2200, "<i"),
    "volumeLocked": (2204, "B"),
    "panLocked": (2205, "B"),
    "presetLocation": (2208, "<i"),
    "parentID": (2212, "<I"),
    "group": (2224, "<Q"),
    "engineTrackID": (2232, "<I"),
    "armedForPerformance": (2236, "B"),
    "recordQuantize": (2240, "<i"),
    "preamp": (2248, "<d"),
    "compressor": (2256, "<d"),
    "peqLowGain": (2272, "<d"),
    "peqLowShelf": (2288, "B"),
    "peqHighShelf": (2360, "B"),
    "compressorOn": (2361, "B"),
    "preampOn": (2362, "B"),
    "peqOn": (2363, "B"),
    "gainDb": (2368, "<d"),
    "scaleSnap": (2376, "B"),
    "fromEffect": (2377, "B"),
    "effectID": (2380, "<i"),
    "swap": (2384, "B"),
    "mono": (2387, "B"),
    "width": (2392, "<d"),
}


def chunk(cid, data):
    body = cid.encode("ascii") + struct.pack("<I", len(data)) + data
    return body + (b"\0" if len(data) % 2 else b"")


def record(wanted):
    size = wanted.get("size", 2464)
    buf = bytearray(max(size, 2464))
    values = {"version": wanted.get("version", 1.6), "volume": 1.0, "inputDevice": -1, "inputChannel": -1,
              "engineDevice": -1, "engineChannel": -1, "laneCount": 1, "oldLaneCount": 1, "height": 80,
              "width": 1.0, "colour": 0x00336699, "chooserSplit": 0.55}
    values.update({k: v for k, v in wanted.items() if k in FIELDS})
    for name, value in values.items():
        offset, fmt = FIELDS[name]
        if fmt.endswith("s"):
            value = value.encode("utf-8")
        struct.pack_into(fmt, buf, offset, value)
    return bytes(buf[:size])


def write(path, wanted):
    body = chunk("TrkM", record(wanted))
    lanes = wanted["lanes"] if "lanes" in wanted else [[-1, 0]] * wanted.get("laneCount", 1)
    if wanted.get("laneCount", 1) != 0:
        for channel, column in lanes:
            body += chunk("LanI", struct.pack("<iB31x", channel, column))
    for legacy, number, level, kind in wanted.get("sends", []):
        body += chunk("SenI", struct.pack("<B3xidi28x", legacy, number, level, kind))
    if wanted.get("chains", True):
        for list_type in (b"EfxL", b"EisL", b"Eifx"):
            body += chunk("LIST", list_type)
    for cid, data in wanted.get("extra", []):
        body += chunk(cid, bytes.fromhex(data))
    riff = b"RIFF" + struct.pack("<I", 4 + len(body)) + b"TEST" + body
    with open(path, "wb") as out:
        out.write(riff)


def dump(path):
    data = open(path, "rb").read()
    assert data[:4] == b"RIFF" and data[8:12] == b"TEST", "not a TEST form"
    pos, end = 12, 8 + struct.unpack_from("<I", data, 4)[0]
    ids, fields, lanes = [], {}, []
    while pos + 8 <= end:
        cid = data[pos:pos + 4].decode("ascii")
        size = struct.unpack_from("<I", data, pos + 4)[0]
        payload = data[pos + 8:pos + 8 + size]
        name = cid + ":" + payload[:4].decode("ascii", "replace") if cid == "LIST" else cid
        ids.append([name, size])
        if cid == "TrkM" and not fields:
            for field, (offset, fmt) in FIELDS.items():
                value = struct.unpack_from(fmt, payload, offset)[0]
                if isinstance(value, bytes):
                    value = value.split(b"\0", 1)[0].decode("utf-8", "replace")
                fields[field] = value
            fields["zeroTail"] = all(b == 0 for b in payload[2400:2464])
        elif cid == "LanI":
            channel, column = struct.unpack_from("<iB", payload, 0)
            lanes.append([channel, column])
        pos += 8 + size + (size & 1)
    print(json.dumps({"chunks": ids, "fields": fields, "lanes": lanes}))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], json.loads(sys.argv[3]))
    elif sys.argv[1] == "dump":
        dump(sys.argv[2])
