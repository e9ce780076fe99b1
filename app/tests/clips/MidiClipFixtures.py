#!/usr/bin/python3
"""Independent writer and reader of MIDI clip chunks ('ClpM' lists) for the
clip tests, from the record tables, with struct and chunk only.

  write OUT.riff JSON   writes a RIFF form 'PTST' holding one clip list (and
                        whatever tail chunks JSON names) from a JSON object
  read IN.riff          prints the first clip list of a RIFF file as JSON
"""
import warnings
warnings.filterwarnings('ignore', category=DeprecationWarning)
import chunk  # noqa: E402
import json
import struct
import sys

CPMD_SIZE = 664


def view_large(v):
    flag, a, b, c, d = v
    return struct.pack('<B7x4d', flag, a, b, c, d)


def view_small(v):
    flag, a, b = v
    return struct.pack('<B7x2d', flag, a, b)


def cpmd(f):
    rec = bytearray(CPMD_SIZE)
    struct.pack_into('<d', rec, 0, f.get('version', 10.0))
    struct.pack_into('<i', rec, 8, f.get('libraryId', 0))
    name = f.get('name', '').encode('utf-8')[:259]
    rec[12:12 + len(name)] = name
    struct.pack_into('<i', rec, 272, f.get('trackIndex', 0))
    rec[276] = f.get('selected', 0)
    struct.pack_into('<Q', rec, 280, f.get('groupKey', 0))
    rec[288] = f.get('isEditorClip', 0)
    struct.pack_into('<7i', rec, 292, f.get('laneIndex', 0), f.get('placement', 1), f.get('slotId', 0),
                     f.get('perfTriggerMode', 0), f.get('perfSnapInterval', 10), f.get('perfControlMode', 0), 0)
    rec[316] = f.get('perfUseGlobalSnap', 1)
    rec[317] = f.get('playOnce', 0)
    struct.pack_into('<i', rec, 320, f.get('snapLevel', 11))
    drum = f.get('drumMapName', '').encode('utf-8')[:64]
    rec[324:324 + len(drum)] = drum
    struct.pack_into('<ii', rec, 388, f.get('drumMapIdAtSave', 0), f.get('scale', 0))
    rec[400:440] = view_large(f.get('viewALarge', [0, 1.0, 1.0, 0.0, 0.0]))
    rec[440:480] = view_large(f.get('viewBLarge', [0, 1.0, 1.0, 0.0, 0.0]))
    rec[480:520] = view_large(f.get('viewCLarge', [0, 1.0, 1.0, 0.0, 0.0]))
    rec[520] = f.get('drumMapOn', 0)
    struct.pack_into('<ii', rec, 524, f.get('editorViewMode', 3), f.get('perfLoop', 1))
    rec[532] = f.get('locked', 0)
    struct.pack_into('<i', rec, 536, f.get('colourIndex', 9))
    rec[540] = f.get('useTrackColour', 1)
    struct.pack_into('<i', rec, 544, f.get('pianoRollSetting', 1))
    rec[552:576] = view_small(f.get('viewASmall', [0, 0.0, 0.0]))
    rec[576:600] = view_small(f.get('viewCSmall', [0, 0.0, 0.0]))
    return bytes(rec)


def sound_header(s):
    h = bytearray(168)
    struct.pack_into('<8d', h, 0, 1.0, s.get('start', 0.0), s.get('length', 2000.0), s.get('media', 2000.0),
                     s.get('crop', 0.0), s.get('loopStart', 0.0), s.get('loopEnd', s.get('media', 2000.0)),
                     s.get('rate', 1.0))
    struct.pack_into('<i', h, 64, s.get('transpose', 0))
    h[68] = s.get('obeyKey', 1)
    struct.pack_into('<i', h, 72, s.get('key', 0))
    h[76] = s.get('obeyTempo', 1)
    struct.pack_into('<d', h, 80, s.get('tempo', 120.0))
    h[88] = s.get('locked', 0)
    h[89] = s.get('muted', 0)
    struct.pack_into('<ii', h, 92, s.get('numerator', 4), s.get('denominator', 4))
    h[100] = s.get('minor', 0)
    return bytes(h)


def sub(tag, data):
    out = tag.encode('ascii') + struct.pack('<I', len(data)) + data
    return out + (b'\0' if len(data) % 2 else b'')


def clip_list(f):
    body = b'ClpM'
    record = cpmd(f)
    if 'cpmdSize' in f:
        record = (record + bytes(max(0, f['cpmdSize'] - CPMD_SIZE)))[:f['cpmdSize']]
    body += sub('CpMD', record)
    body += sub('ClhM', sound_header(f.get('sound', {})))
    events = f.get('events', [])
    if events:
        body += sub('CleM', b''.join(struct.pack('<dI4x', t, m) for t, m in events))
    if 'voices' in f:
        voices = f['voices']
        body += sub('McVh', struct.pack('<i', f.get('voiceCount', len(voices))))
        if voices:
            body += sub('McVd', b''.join(struct.pack('<i', v) for v in voices))
    return sub('LIST', body)


def write(path, f):
    body = b'PTST'
    if f.get('leadingChunk'):
        body += sub('Junk', b'abcd')
    body += clip_list(f)
    for tail in f.get('tail', []):
        body += sub(tail['tag'], bytes.fromhex(tail.get('hex', '')))
    data = b'RIFF' + struct.pack('<I', len(body)) + body
    if 'truncate' in f:
        data = data[:f['truncate']]
    with open(path, 'wb') as out:
        out.write(data)


def unview_large(b):
    flag, a, c, d, e = struct.unpack('<B7x4d', b)
    return [flag, a, c, d, e]


def unview_small(b):
    flag, a, c = struct.unpack('<B7x2d', b)
    return [flag, a, c]


def read(path):
    with open(path, 'rb') as f:
        riff = chunk.Chunk(f, bigendian=False)
        assert riff.getname() == b'RIFF'
        riff.read(4)
        result = {}
        while True:
            try:
                c = chunk.Chunk(riff, bigendian=False)
            except EOFError:
                break
            data = c.read()
            if c.getname() == b'LIST' and data[:4] == b'ClpM':
                pos = 4
                while pos + 8 <= len(data):
                    tag = data[pos:pos + 4].decode('ascii')
                    size = struct.unpack_from('<I', data, pos + 4)[0]
                    payload = data[pos + 8:pos + 8 + size]
                    pos += 8 + size + (size & 1)
                    if tag == 'CpMD':
                        result['cpmdSize'] = size
                        r = payload
                        result.update({
                            'version': struct.unpack_from('<d', r, 0)[0],
                            'libraryId': struct.unpack_from('<i', r, 8)[0],
                            'name': r[12:272].split(b'\0')[0].decode('utf-8', 'replace'),
                            'trackIndex': struct.unpack_from('<i', r, 272)[0],
                            'selected': r[276], 'groupKey': struct.unpack_from('<Q', r, 280)[0],
                            'isEditorClip': r[288], 'laneIndex': struct.unpack_from('<i', r, 292)[0],
                            'placement': struct.unpack_from('<i', r, 296)[0],
                            'slotId': struct.unpack_from('<i', r, 300)[0],
                            'perfTriggerMode': struct.unpack_from('<i', r, 304)[0],
                            'perfSnapInterval': struct.unpack_from('<i', r, 308)[0],
                            'perfControlMode': struct.unpack_from('<i', r, 312)[0],
                            'perfUseGlobalSnap': r[316], 'playOnce': r[317],
                            'snapLevel': struct.unpack_from('<i', r, 320)[0],
                            'drumMapName': r[324:388].split(b'\0')[0].decode('utf-8', 'replace'),
                            'drumMapIdAtSave': struct.unpack_from('<i', r, 388)[0],
                            'scale': struct.unpack_from('<i', r, 392)[0],
                            'viewALarge': unview_large(r[400:440]), 'viewBLarge': unview_large(r[440:480]),
                            'viewCLarge': unview_large(r[480:520]), 'drumMapOn': r[520],
                            'editorViewMode': struct.unpack_from('<i', r, 524)[0],
                            'perfLoop': struct.unpack_from('<i', r, 528)[0], 'locked': r[532],
                            'colourIndex': struct.unpack_from('<i', r, 536)[0], 'useTrackColour': r[540],
                            'pianoRollSetting': struct.unpack_from('<i', r, 544)[0],
                            'viewASmall': unview_small(r[552:576]), 'viewCSmall': unview_small(r[576:600]),
                            'gapsZero': all(b == 0 for b in r[277:280] + r[289:292] + r[318:320] + r[396:400] +
                                            r[521:524] + r[533:536] + r[541:544] + r[548:552] + r[600:664]),
                        })
                    elif tag == 'McVh':
                        result['voiceCount'] = struct.unpack_from('<i', payload)[0]
                    elif tag == 'McVd':
                        result['voices'] = list(struct.unpack('<%di' % (len(payload) // 4), payload))
                    else:
                        result.setdefault('soundChunks', []).append(tag)
                result['afterList'] = []
            elif 'afterList' in result:
                result['afterList'].append(c.getname().decode('ascii'))
            c.skip()
        print(json.dumps(result))


if __name__ == '__main__':
    if sys.argv[1] == 'write':
        write(sys.argv[2], json.loads(sys.argv[3]))
    elif sys.argv[1] == 'read':
        read(sys.argv[2])
    else:
        sys.exit('usage: write OUT JSON | read IN')
