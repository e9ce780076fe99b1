#!/usr/bin/python3
"""Independent writer and reader of the ruler's 'Mark' chunk for the marker
tests, from the record tables, with struct and chunk only.

  write OUT.riff JSON   a RIFF form 'PTST' holding one 'Mark' chunk (and a
                        tail chunk 'Tail') from a JSON object:
                        {"version": 3.0, "count": n (default: len(markers)),
                         "truncate": bytes cut from the chunk's end,
                         "markers": [{field: value, ...}, ...]}
  read IN.riff          prints the first 'Mark' chunk of a RIFF file as JSON
"""
import warnings
warnings.filterwarnings('ignore', category=DeprecationWarning)
import chunk  # noqa: E402
import json
import math
import struct
import sys

HEADER = 80
RECORD = 504
OLD_RECORD = 328



def as_int32(t):
    """The old whole-ms field of a time; 0 where the time has none (damaged times)."""
    return int(t) if math.isfinite(t) and -2**31 <= t < 2**31 else 0

def text_field(value, size):
    raw = value.encode('utf-8')[:size - 1]
    return raw + bytes(size - len(raw))


def record(m, version):
    size = RECORD if version >= 2.0 else OLD_RECORD
    rec = bytearray(size)
    event_time = m.get('eventTime', 0.0)
    marker_time = m.get('markerTime', event_time)
    if version < 2.0:
        struct.pack_into('<i', rec, 0, as_int32(marker_time))
    rec[4:260] = text_field(m.get('name', ''), 256)
    struct.pack_into('<I', rec, 260, m.get('colour', 0))
    rec[264] = m.get('cd', 0)
    rec[265:292] = text_field(m.get('isrc', ''), 27)
    struct.pack_into('<i', rec, 292, as_int32(event_time))
    struct.pack_into('<d', rec, 296, m.get('tempo', 120.0))
    struct.pack_into('<3i', rec, 304, m.get('key', 0), m.get('numerator', 4), m.get('denominator', 4))
    rec[316] = m.get('hasTempo', 0)
    rec[317] = m.get('hasKey', 0)
    rec[318] = m.get('hasTimeSig', 0)
    struct.pack_into('<d', rec, 320, m.get('third', 1.0))
    if version >= 2.0:
        struct.pack_into('<i', rec, 328, m.get('id', 0))
        mapping = m.get('mapping')
        if mapping:
            rec[332] = 1 if mapping['kind'] != 0 else 0
            struct.pack_into('<ii', rec, 336, mapping['kind'], mapping.get('device', -1))
            rec[344:408] = text_field(mapping.get('deviceName', ''), 64)
            struct.pack_into('<iii', rec, 408, mapping.get('channel', -1), mapping.get('number', -3),
                             mapping.get('condition', 0))
        struct.pack_into('<dd', rec, 424, marker_time, event_time)
    if version >= 3.0:
        struct.pack_into('<i', rec, 440, m.get('scale', 0))
    return bytes(rec)


def riff_chunk(cid, data):
    pad = b'\0' if len(data) % 2 else b''
    return cid + struct.pack('<I', len(data)) + data + pad


def write(path, layout):
    version = layout.get('version', 3.0)
    markers = layout.get('markers', [])
    count = layout.get('count', len(markers))
    body = bytearray(HEADER)
    struct.pack_into('<di', body, 0, version, count)
    for m in markers:
        body += record(m, version)
    cut = layout.get('truncate', 0)
    if cut:
        body = body[:len(body) - cut]
    form = b'PTST' + riff_chunk(b'Mark', bytes(body)) + riff_chunk(b'Tail', b'\1\2')
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', len(form)) + form)


def cstring(raw):
    return raw.split(b'\0', 1)[0].decode('utf-8', 'replace')


def parse(data):
    version, count = struct.unpack_from('<di', data, 0)
    out = {'version': version, 'count': count, 'size': len(data),
           'headerZero': data[12:80] == bytes(68), 'markers': []}
    size = RECORD if version >= 2.0 else OLD_RECORD
    for i in range(count):
        rec = data[HEADER + i * size:HEADER + (i + 1) * size]
        if len(rec) < size:
            break
        m = {
            'intMarkerTime': struct.unpack_from('<i', rec, 0)[0],
            'name': cstring(rec[4:260]),
            'colour': struct.unpack_from('<I', rec, 260)[0],
            'cd': rec[264],
            'isrc': cstring(rec[265:292]),
            'intEventTime': struct.unpack_from('<i', rec, 292)[0],
            'tempo': struct.unpack_from('<d', rec, 296)[0],
            'key': struct.unpack_from('<i', rec, 304)[0],
            'numerator': struct.unpack_from('<i', rec, 308)[0],
            'denominator': struct.unpack_from('<i', rec, 312)[0],
            'hasTempo': rec[316], 'hasKey': rec[317], 'hasTimeSig': rec[318],
            'third': struct.unpack_from('<d', rec, 320)[0],
        }
        if version >= 2.0:
            m['id'] = struct.unpack_from('<i', rec, 328)[0]
            m['hasMapping'] = rec[332]
            kind, device = struct.unpack_from('<ii', rec, 336)
            channel, number, condition = struct.unpack_from('<iii', rec, 408)
            m['mapping'] = {'kind': kind, 'device': device, 'deviceName': cstring(rec[344:408]),
                            'channel': channel, 'number': number, 'condition': condition}
            m['markerTime'], m['eventTime'] = struct.unpack_from('<dd', rec, 424)
            m['zeroTail'] = rec[444:504] == bytes(60) and rec[420:424] == bytes(4) and rec[333:336] == bytes(3)
        if version >= 3.0:
            m['scale'] = struct.unpack_from('<i', rec, 440)[0]
        out['markers'].append(m)
    return out


def read(path):
    with open(path, 'rb') as f:
        riff = chunk.Chunk(f, bigendian=False)
        if riff.getname() != b'RIFF':
            raise SystemExit('not a RIFF file')
        riff.read(4)
        while True:
            try:
                sub = chunk.Chunk(riff, bigendian=False)
            except EOFError:
                raise SystemExit('no Mark chunk')
            if sub.getname() == b'Mark':
                print(json.dumps(parse(sub.read())))
                return
            sub.skip()


if __name__ == '__main__':
    if sys.argv[1] == 'write':
        write(sys.argv[2], json.loads(sys.argv[3]))
    else:
        read(sys.argv[2])
