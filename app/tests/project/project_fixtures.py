#!/usr/bin/python3
"""Independent writer and reader of project files for the tests.

write VERSION OUT [RECFOLDER]   writes a project of that header version
write-legacy OUT                writes an old "sess" project
walk FILE                       prints the chunk tree and header fields as JSON
"""
import warnings
warnings.simplefilter("ignore", DeprecationWarning)
import chunk  # noqa: E402
import io
import json
import struct
import sys


def ck(cid, data, pad):
    out = cid + struct.pack('<I', len(data)) + data
    if pad and len(data) % 2:
        out += b'\0'
    return out


def lst(ltype, body, pad):
    return ck(b'LIST', ltype + body, pad)


def header(version, recfolder, size=3256):
    h = bytearray(3256)
    struct.pack_into('<d', h, 0, version)
    h[8:8 + len(recfolder)] = recfolder
    h[268] = 1
    for off, text in ((270, b'Ann'), (526, b'Album'), (782, b'(c) Ann'), (1038, b'Song'), (1294, b'Comments'), (2318, b'Rock')):
        h[off:off + len(text)] = text
    struct.pack_into('<i', h, 2576, 1)        # audio tracks
    struct.pack_into('<i', h, 2580, 1)        # time-line mode
    struct.pack_into('<d', h, 2584, 0.5)      # master volume
    struct.pack_into('<i', h, 2592, 1)        # MIDI tracks
    struct.pack_into('<i', h, 2596, 2021)
    h[2605] = 1                               # master track
    h[2606] = 0                               # not shown: 'MSTA' after the tracks
    struct.pack_into('<i', h, 2612, 2)        # details page
    struct.pack_into('<i', h, 2616, 3)        # master envelope type
    h[2648] = 1
    struct.pack_into('<i', h, 2652, 3)        # snap level
    h[2668] = 1
    h[2669] = 1
    h[2670] = 1
    struct.pack_into('<ii', h, 2672, 1000, 5000)
    struct.pack_into('<i', h, 2764, 2)
    struct.pack_into('<i', h, 2768, 4)
    struct.pack_into('<i', h, 2772, 1)
    struct.pack_into('<d', h, 2872, 0.75)     # preview volume
    struct.pack_into('<d', h, 3104, 3.0)      # preview gain 0.6
    struct.pack_into('<i', h, 3112, 12)       # zoom
    struct.pack_into('<ii', h, 3116, 40, 50)
    struct.pack_into('<d', h, 3144, 2500.0)
    if version >= 2.0:
        h[3152] = 1
        h[3154] = 1
        h[3157] = 1
        h[3158:3158 + 7] = b'english'
        h[2800] = 1
        struct.pack_into('<II', h, 2804, 7, 9)
    return bytes(h[:size])


def effect_record(settings):
    r = bytearray(464)
    struct.pack_into('<d', r, 0, 10.0)
    r[8:24] = bytes(range(1, 17))              # an effect no plug-in answers to
    struct.pack_into('<i', r, 24, 1)
    struct.pack_into('<i', r, 72, 1)           # one envelope follows
    r[88:88 + 9] = b'Far Away\0'
    struct.pack_into('<i', r, 188, 42)
    struct.pack_into('<I', r, 460, len(settings))
    return bytes(r) + settings


def markers():
    m = bytearray(80 + 504)
    struct.pack_into('<di', m, 0, 3.0, 1)
    r = 80
    m[r + 4:r + 9] = b'Start'
    struct.pack_into('<d', m, r + 296, 500.0)  # read as 400
    struct.pack_into('<iii', m, r + 304, 14, 3, 4)   # key 14 read as 11
    struct.pack_into('<d', m, r + 424, 0.0)
    return bytes(m)


def project(version, recfolder, proj_size=3256):
    pad = version >= 1.7
    body = ck(b'PROJ', header(version, recfolder, proj_size), pad)
    if version >= 1.7:
        body += ck(b'Pnot', b'hello\0', pad)
    chain = ck(b'EfxI', struct.pack('<d', 1.1) + bytes(24), pad)
    chain += ck(b'EfxD', effect_record(b'\x01\x02\x03\x04\x05'), pad)
    chain += ck(b'TEnv', b'env', pad)
    body += lst(b'EfxL', chain, pad)
    body += ck(b'Mark', markers(), pad)
    if version >= 1.7:
        ppd = bytearray(96)
        struct.pack_into('<di', ppd, 0, 1.4, 1)
        body += ck(b'ppdA', bytes(ppd), pad)
        ssd = bytearray(272)
        struct.pack_into('<d', ssd, 0, 1.4)
        ssd[8:13] = b'Verse'
        struct.pack_into('<ii', ssd, 264, 5, 3)
        body += ck(b'SsdA', bytes(ssd), pad)
    body += ck(b'TrkA', b'audio-7', pad)                      # odd length
    body += ck(b'ZZZZ', b'unknown', pad)                      # not a track
    body += ck(b'TrkM', b'midi-track-with-clips', pad)
    body += lst(b'Zlst', ck(b'Odd1', b'x', pad) + ck(b'Odd2', b'yz', pad), pad)  # unknown list
    body += ck(b'MSTA', b'master', pad)
    if version >= 1.7:
        body += ck(b'MLSH', struct.pack('<d', 1.0), pad)
        body += ck(b'MLSD', b'mapping', pad)
    if version >= 1.8:
        body += ck(b'EACh', b'ctl', pad)
    if version >= 2.0:
        body += ck(b'Mdyn', b'pitch-editor-archive', pad)
    return b'RIFF' + struct.pack('<I', len(body) + 4) + b'PLC3' + body


def legacy():
    td = bytearray(16 + 2 * 288)
    struct.pack_into('<ii', td, 8, 2, 80)
    for i, (name, vol, pan) in enumerate(((b'Drums', 90, -20), (b'Bass', 70, 10))):
        r = 16 + 288 * i
        struct.pack_into('<ii', td, r + 8, i, 0)
        td[r + 24:r + 24 + len(name)] = name
        struct.pack_into('<ii', td, r + 280, vol, pan)
    thed = bytearray(56)
    struct.pack_into('<d', thed, 0, 1.1)
    struct.pack_into('<i', thed, 8, -1)
    thed[12:28] = bytes(range(16))
    struct.pack_into('<i', thed, 28, 1)
    struct.pack_into('<I', thed, 48, 4)
    thed[52:56] = b'abcd'
    tmk2 = bytearray(4 + 168 * 2)
    struct.pack_into('<i', tmk2, 0, 2)
    for i, (t, title) in enumerate(((0, b'Intro'), (4000, b'Chorus'))):
        r = 4 + 168 * i
        struct.pack_into('<i', tmk2, r, t)
        tmk2[r + 4:r + 4 + len(title)] = title
        struct.pack_into('<i', tmk2, r + 140, 0xff00)
        tmk2[r + 144:r + 148] = b'ISRC'
    sgif = bytearray(2152)
    sgif[0:12] = b'Old comments'
    body = ck(b'thtd', bytes(td), True)
    body += lst(b'thel', ck(b'thed', bytes(thed), True), True)
    body += lst(b'mrkl', ck(b'tmk2', bytes(tmk2), True), True)
    sounds = ck(b'sgdt', struct.pack('<i', 1), True) + ck(b'sgif', bytes(sgif), True)
    sounds += lst(b'sndc', ck(b'snd ', b'sound-data', True), True)
    body += lst(b'sgrp', sounds, True)
    return b'RIFF' + struct.pack('<I', len(body) + 4) + b'sess' + body


def walk(path):
    data = open(path, 'rb').read()
    assert data[:4] == b'RIFF', 'not RIFF'
    size = struct.unpack('<I', data[4:8])[0]
    f = io.BytesIO(data[12:8 + size])
    out = {'riff_size': size, 'file_size': len(data), 'form': data[8:12].decode('latin1'), 'chunks': []}
    hdr = None
    # The header's version decides the pad rule; the header is first and even.
    padded = True
    offset = 12
    while True:
        try:
            c = chunk.Chunk(f, align=padded, bigendian=False, inclheader=False)
        except EOFError:
            break
        cid = c.getname().decode('latin1')
        body = c.read()
        entry = {'id': cid, 'size': c.getsize(), 'offset': offset, 'hex': body.hex()}
        if cid == 'LIST':
            entry['type'] = body[:4].decode('latin1')
        out['chunks'].append(entry)
        if cid == 'PROJ':
            hdr = body + bytes(max(0, 3256 - len(body)))
            version = struct.unpack_from('<d', hdr, 0)[0]
            padded = version >= 1.7
        c.skip()
        offset = 12 + f.tell()
    if hdr is not None:
        out['header'] = {
            'version': struct.unpack_from('<d', hdr, 0)[0],
            'audio': struct.unpack_from('<i', hdr, 2576)[0],
            'midi': struct.unpack_from('<i', hdr, 2592)[0],
            'has_master': hdr[2605],
            'master_volume': struct.unpack_from('<d', hdr, 2584)[0],
            'snap': struct.unpack_from('<i', hdr, 2652)[0],
            'zoom': struct.unpack_from('<i', hdr, 3112)[0],
            'writer': struct.unpack_from('<i', hdr, 2764)[0],
            'pitch_data': hdr[2800],
            'language': hdr[3158:3190].split(b'\0')[0].decode('latin1'),
            'author': hdr[270:526].split(b'\0')[0].decode('latin1'),
        }
    print(json.dumps(out))


if __name__ == '__main__':
    cmd = sys.argv[1]
    if cmd == 'write':
        rec = sys.argv[4].encode() if len(sys.argv) > 4 else b'/nonexistent/'
        size = int(sys.argv[5]) if len(sys.argv) > 5 else 3256
        open(sys.argv[3], 'wb').write(project(float(sys.argv[2]), rec, size))
    elif cmd == 'write-legacy':
        open(sys.argv[2], 'wb').write(legacy())
    elif cmd == 'walk':
        walk(sys.argv[2])
