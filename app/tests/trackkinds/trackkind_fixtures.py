#!/usr/bin/env python3
"""Independent writer and reader of the send, submix, master, output,
instrument-output and ReWire track chunks, from the stored tables.

  trackkind_fixtures.py write DIR   writes the fixture files into DIR
  trackkind_fixtures.py read FILE   prints the first track record of FILE as JSON

A fixture is a RIFF form "TEST" holding the track record, then the chunks
that follow it (an empty effect chain list "EfxL" with its "EfxI" header).
"""
import json
import struct
import sys
import os

# Field tables: name -> (offset, struct format). Text fields use 'Ns'.
COMMON = {
    "version": (0, "<d"),
    "name": (8, "256s"),
    "icon": (264, "260s"),
}

FXSD = dict(COMMON, **{
    "volume": (528, "<d"), "pan": (536, "<d"), "muted": (544, "B"), "soloed": (545, "B"),
    "colour": (548, "<I"), "selected": (552, "B"), "height": (556, "<i"), "send_number": (560, "<i"),
    "volume_env": (564, "B"), "pan_env": (565, "B"), "lane_kind": (568, "<i"), "lane_effect": (572, "<i"),
    "lane_target": (576, "<i"), "effect_count": (580, "<i"), "eq_low": (584, "<d"), "eq_mid": (592, "<d"),
    "eq_high": (600, "<d"), "dialog_open": (608, "B"), "bounds": (612, "<4i"), "dest_kind": (628, "<i"),
    "dest_number": (632, "<i"), "midi_flag": (636, "B"), "midi_index": (640, "<i"), "hidden": (644, "B"),
    "track_id": (648, "<i"), "lane_count": (652, "<i"), "lanes_height": (656, "<i"), "volume_lock": (660, "B"),
    "pan_lock": (661, "B"), "mute_env": (662, "B"), "solo_env": (663, "B"), "group_id": (664, "<Q"),
    "engine_id": (672, "<i"), "preamp_drive": (680, "<d"), "compressor": (688, "<d"),
    "peq_low_gain": (696, "<d"), "peq_low_freq": (704, "<d"), "peq_low_shelf": (712, "B"),
    "peq_mid1_gain": (720, "<d"), "peq_mid1_freq": (728, "<d"), "peq_mid1_q": (736, "<d"),
    "peq_mid2_gain": (744, "<d"), "peq_mid2_freq": (752, "<d"), "peq_mid2_q": (760, "<d"),
    "peq_high_gain": (768, "<d"), "peq_high_freq": (776, "<d"), "peq_high_shelf": (784, "B"),
    "comp_on": (785, "B"), "preamp_on": (786, "B"), "eq_on": (787, "B"), "gain_db": (792, "<d"),
    "swap": (800, "B"), "invert_left": (801, "B"), "invert_right": (802, "B"), "mono": (803, "B"),
    "width": (808, "<d"),
})

FSMD = dict(COMMON, **{
    "volume": (528, "<d"), "pan": (536, "<d"), "muted": (544, "B"), "soloed": (545, "B"),
    "colour": (548, "<I"), "selected": (552, "B"), "height": (556, "<i"), "submix_number": (560, "<i"),
    "volume_env": (564, "B"), "pan_env": (565, "B"), "send_env_count": (568, "<i"), "lane_kind": (572, "<i"),
    "lane_effect": (576, "<i"), "lane_target": (580, "<i"), "effect_count": (584, "<i"), "eq_low": (592, "<d"),
    "eq_mid": (600, "<d"), "eq_high": (608, "<d"), "dialog_open": (616, "B"), "bounds": (620, "<4i"),
    "dest_kind": (636, "<i"), "dest_number": (640, "<i"), "send_count": (644, "<i"), "expanded": (648, "<i"),
    "midi_flag": (652, "B"), "midi_index": (656, "<i"), "hidden": (660, "B"), "track_id": (664, "<i"),
    "lane_count": (668, "<i"), "lanes_height": (672, "<i"), "volume_lock": (676, "B"), "pan_lock": (677, "B"),
    "mute_env": (678, "B"), "solo_env": (679, "B"), "group_id": (680, "<Q"), "engine_id": (688, "<i"),
    "has_parent": (692, "B"), "parent_id": (696, "<i"), "preamp_drive": (704, "<d"), "compressor": (712, "<d"),
    "peq_low_gain": (728, "<d"), "peq_low_freq": (736, "<d"), "peq_low_shelf": (744, "B"),
    "peq_mid1_gain": (752, "<d"), "peq_mid1_freq": (760, "<d"), "peq_mid1_q": (768, "<d"),
    "peq_mid2_gain": (776, "<d"), "peq_mid2_freq": (784, "<d"), "peq_mid2_q": (792, "<d"),
    "peq_high_gain": (800, "<d"), "peq_high_freq": (808, "<d"), "peq_high_shelf": (816, "B"),
    "comp_on": (817, "B"), "preamp_on": (818, "B"), "eq_on": (819, "B"), "gain_db": (824, "<d"),
    "swap": (832, "B"), "invert_left": (833, "B"), "invert_right": (834, "B"), "mono": (835, "B"),
    "width": (840, "<d"),
})

MSTA = dict(COMMON, **{
    "colour": (524, "<I"), "selected": (528, "B"), "height": (532, "<i"), "lane_kind": (536, "<i"),
    "lane_effect": (540, "<i"), "lane_target": (544, "<i"), "effect_count": (548, "<i"),
    "dialog_open": (552, "B"), "bounds": (556, "<4i"), "midi_flag": (572, "B"), "midi_index": (576, "<i"),
    "track_id": (580, "<i"), "lane_count": (584, "<i"), "lanes_height": (588, "<i"), "volume_lock": (592, "B"),
    "group_id": (600, "<Q"), "engine_id": (608, "<i"), "hidden": (612, "B"),
})

REWI = dict(COMMON, **{
    "volume": (528, "<d"), "pan": (536, "<d"), "muted": (544, "B"), "soloed": (545, "B"),
    "colour": (548, "<I"), "selected": (552, "B"), "height": (556, "<i"), "volume_env": (564, "B"),
    "pan_env": (565, "B"), "lane_kind": (568, "<i"), "effect_count": (580, "<i"), "dest_kind": (628, "<i"),
    "dest_number": (632, "<i"), "device": (644, "64s"), "send_env_count": (720, "<i"), "send_count": (724, "<i"),
    "track_id": (728, "<i"), "lane_count": (732, "<i"), "mute_env": (748, "B"), "solo_env": (749, "B"),
    "engine_id": (760, "<i"),
})

OPTA = dict(COMMON, **{
    "volume": (528, "<d"), "colour": (536, "<I"), "selected": (540, "B"), "height": (544, "<i"),
    "effect_count": (560, "<i"), "bus_number": (584, "<i"), "device": (588, "<i"), "driver": (592, "<i"),
    "hidden": (632, "B"), "pan": (640, "<d"), "volume_env": (648, "B"), "pan_env": (649, "B"),
    "track_id": (652, "<i"), "lane_count": (656, "<i"), "engine_id": (680, "<i"), "swap": (808, "B"),
    "width": (816, "<d"), "device_name": (824, "64s"), "asio_name": (888, "64s"),
})

FIOT = dict(COMMON, **{
    "volume": (528, "<d"), "pan": (536, "<d"), "colour": (548, "<I"), "height": (556, "<i"),
    "send_env_count": (564, "<i"), "effect_count": (580, "<i"), "always_4": (628, "<i"), "send_count": (636, "<i"),
    "has_parent": (640, "B"), "parent_index": (644, "<i"), "guid": (648, "16s"), "effect_id": (664, "<i"),
    "bus_index": (668, "<i"), "track_id": (684, "<i"), "parent_id": (700, "<i"), "engine_id": (720, "<i"),
})

TABLES = {b"FIOT": (FIOT, 904), b"OPTA": (OPTA, 1008), b"FXSD": (FXSD, 856), b"FSMD": (FSMD, 912), b"MSTA": (MSTA, 672), b"REWI": (REWI, 928)}


def record(table, size, values):
    buf = bytearray(size)
    for key, value in values.items():
        offset, fmt = table[key]
        if fmt.endswith("s"):
            width = int(fmt[:-1])
            raw = value.encode("utf-8")[: width - 1]
            buf[offset:offset + len(raw)] = raw
        elif isinstance(value, (list, tuple)):
            struct.pack_into(fmt, buf, offset, *value)
        else:
            struct.pack_into(fmt, buf, offset, value)
    return bytes(buf)


def chunk(cid, data):
    pad = b"\0" if len(data) % 2 else b""
    return cid + struct.pack("<I", len(data)) + data + pad


def empty_chain():
    info = bytearray(32)
    struct.pack_into("<d", info, 0, 1.1)
    return chunk(b"LIST", b"EfxL" + chunk(b"EfxI", bytes(info)))


def form(children):
    body = b"TEST" + b"".join(children)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def write_fixtures(folder):
    os.makedirs(folder, exist_ok=True)
    strip = {
        "peq_low_gain": 0.1, "peq_low_freq": 0.2, "peq_low_shelf": 0, "peq_mid1_gain": 0.3,
        "peq_mid1_freq": 0.35, "peq_mid1_q": 0.4, "peq_mid2_gain": 0.45, "peq_mid2_freq": 0.55,
        "peq_mid2_q": 0.6, "peq_high_gain": 0.65, "peq_high_freq": 0.7, "peq_high_shelf": 1,
        "comp_on": 1, "preamp_on": 1, "eq_on": 1, "gain_db": 6.0,
    }
    channels = {"swap": 1, "invert_left": 0, "invert_right": 1, "mono": 0, "width": 0.5}
    for version in (1.3, 1.4):
        values = dict(version=version, name="Reverb Bus", icon="send-track.png", volume=0.8, pan=-0.25,
                      muted=1, soloed=0, colour=0x00123456, selected=1, height=120, send_number=0,
                      dest_kind=3, dest_number=1, track_id=4242, preamp_drive=0.3, compressor=0.2,
                      hidden=1, volume_lock=1, group_id=77, engine_id=0)
        values.update(strip)
        values.update(channels)
        data = record(FXSD, 856, values)
        name = "fxsd_%d.riff" % round(version * 10)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(form([chunk(b"FXSD", data), empty_chain()]))
    for version in (1.2, 1.4):
        values = dict(version=version, name="Drums", icon="submix-track.png", volume=1.5, pan=0.5, soloed=1,
                      colour=0x00654321, height=90, submix_number=0, dest_kind=0, dest_number=0,
                      track_id=5151, preamp_drive=0.25, compressor=0.75, expanded=1)
        values.update(strip)
        values.update(channels)
        data = record(FSMD, 912, values)
        with open(os.path.join(folder, "fsmd_%d.riff" % round(version * 10)), "wb") as f:
            f.write(form([chunk(b"FSMD", data), empty_chain()]))
    for version in (1.0, 1.3):
        values = dict(version=version, name="Some Other Name", icon="master-track.png", colour=0x00ABCDEF,
                      height=80, track_id=6161, volume_lock=1, hidden=1)
        data = record(MSTA, 672, values)
        with open(os.path.join(folder, "msta_%d.riff" % round(version * 10)), "wb") as f:
            f.write(form([chunk(b"MSTA", data)]))
    # Output busses saved on another machine: each driver model, a device that
    # is no pair here, and one named like the first pair of a stereo device.
    for driver in (0, 1, 2):
        for tag, device, name in (("gone", 3, "Speakers (High Definition Audio)"), ("named", 5, "Outputs 1+2")):
            values = dict(version=1.6, name="Monitors", icon="output-track.png", volume=0.5, colour=0x00223344,
                          bus_number=0, device=device, driver=driver, pan=-1.0, track_id=8181,
                          device_name=name, width=1.0)
            if driver == 1:
                values["asio_name"] = "Studio ASIO"
            with open(os.path.join(folder, "opta_%s_%d.riff" % (tag, driver)), "wb") as f:
                f.write(form([chunk(b"OPTA", record(OPTA, 1008, values)), empty_chain()]))
    # A record cut short inside its fields, and a chunk that claims more bytes than the file holds.
    data = record(FXSD, 856, dict(version=1.4, name="Cut", send_number=0))
    with open(os.path.join(folder, "fxsd_short.riff"), "wb") as f:
        f.write(form([chunk(b"FXSD", data[:300]), empty_chain()]))
    whole = form([chunk(b"FXSD", data)])
    with open(os.path.join(folder, "fxsd_truncated.riff"), "wb") as f:
        f.write(whole[:500])
    # A ReWire track of a device this system does not have, with a send record after it.
    rewire = record(REWI, 928, dict(version=1.3, name="Rack (ReWire)", device="Rack Device", volume=0.9,
                                    send_count=1, track_id=7171))
    send = bytearray(48)
    struct.pack_into("<idi", send, 4, 0, 0.5, 3)
    with open(os.path.join(folder, "rewi_13.riff"), "wb") as f:
        f.write(form([chunk(b"REWI", rewire), chunk(b"SenI", bytes(send)), empty_chain(),
                      chunk(b"FXSD", record(FXSD, 856, dict(version=1.4, name="After")))]))


def read_first(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"RIFF" and data[8:12] == b"TEST", "not a TEST form"
    pos = 12
    out = {"chunks": []}
    while pos + 8 <= len(data):
        cid = data[pos:pos + 4]
        size = struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        out["chunks"].append(cid.decode("latin-1"))
        if cid in TABLES and "record" not in out:
            table, full = TABLES[cid]
            out["size"] = size
            fields = {}
            for key, (offset, fmt) in table.items():
                if fmt.endswith("s"):
                    raw = body[offset:offset + int(fmt[:-1])]
                    fields[key] = raw.split(b"\0", 1)[0].decode("utf-8", "replace")
                elif offset + struct.calcsize(fmt) <= len(body):
                    v = struct.unpack_from(fmt, body, offset)
                    fields[key] = list(v) if len(v) > 1 else v[0]
            out["record"] = fields
            out["unlisted_nonzero"] = [i for i in range(len(body)) if body[i] != 0 and not any(
                o <= i < o + (int(f[:-1]) if f.endswith("s") else struct.calcsize(f)) for o, f in table.values())]
        pos += 8 + size + (size & 1)
    print(json.dumps(out))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "write":
        write_fixtures(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "read":
        read_first(sys.argv[2])
    else:
        sys.exit(__doc__)
