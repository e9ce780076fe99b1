#!/usr/bin/env bash
# Makes small seed files for the fuzz targets with sox, ffmpeg, lame, flac,
# oggenc, ImageMagick and our own writers (fuzz_make_seeds).
# Usage: make-seeds.sh OUTDIR PATH/TO/fuzz_make_seeds
# A folder per target (the target's name without "fuzz_"); targets that read
# several kinds take a leading byte that picks the kind.
set -euo pipefail
out="$1"
maker="$2"
rm -rf "$out"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
q() { "$@" >/dev/null 2>&1 || echo "seed tool failed: $*" >&2; }
# Prefixes a kind byte: kinded DIR NAME KIND FILE
kinded() {
    mkdir -p "$out/$1"
    { printf "\\x$(printf %02x "$3")"; cat "$4"; } > "$out/$1/$2"
}

# --- sounds
d="$out/sound_wav"; mkdir -p "$d"
q sox -n -r 8000 -c 1 -b 16 "$d/mono16.wav" synth 0.05 sine 440
q sox -n -r 11025 -c 2 -b 8 "$d/stereo8.wav" synth 0.05 sine 440
q sox -n -r 44100 -c 2 -b 24 "$d/stereo24.wav" synth 0.02 sine 440
q sox -n -r 22050 -c 1 -e floating-point -b 32 "$d/float.wav" synth 0.03 sine 440
q sox -n -r 8000 -c 1 -e u-law "$d/ulaw.wav" synth 0.05 sine 440
q sox -n -r 8000 -c 1 -e a-law "$d/alaw.wav" synth 0.05 sine 440
q sox -n -r 8000 -c 1 -e ima-adpcm "$d/ima.wav" synth 0.1 sine 440
q sox -n -r 8000 -c 2 -e ms-adpcm "$d/msadpcm.wav" synth 0.1 sine 440
q sox -n -r 8000 -c 1 -e gsm-full-rate "$d/gsm.wav" synth 0.1 sine 440
q sox -n -r 48000 -c 6 -b 16 "$d/six.wav" synth 0.01 sine 440
q ffmpeg -nostdin -y -f lavfi -i "sine=d=0.03:r=8000" -rf64 always "$d/rf64.wav"
q ffmpeg -nostdin -y -f lavfi -i "sine=d=0.03:r=8000" -write_bext 1 -metadata title=Seed \
    -metadata artist=Fuzz -metadata comment=Hello "$d/bext-info.wav"
# acid, cue and smpl chunks added to a small file.
python3 - "$d/mono16.wav" "$d/chunks.wav" <<'PY'
import struct, sys
src = open(sys.argv[1], 'rb').read()
body = src[12:]
def chunk(cid, data):
    pad = b'\0' if len(data) % 2 else b''
    return cid + struct.pack('<I', len(data)) + data + pad
acid = struct.pack('<IHHfIHHf', 1, 60, 0x8000, 0, 4, 4, 4, 120.0)
cue = struct.pack('<I', 2) + struct.pack('<II4sIII', 1, 0, b'data', 0, 0, 100) + struct.pack('<II4sIII', 2, 200, b'data', 0, 0, 200)
smpl = struct.pack('<9I', 0, 0, 22676, 60, 0, 0, 0, 1, 0) + struct.pack('<6I', 0, 0, 100, 300, 0, 0)
labl = chunk(b'labl', struct.pack('<I', 1) + b'Start\0')
adtl = chunk(b'LIST', b'adtl' + labl)
info = chunk(b'LIST', b'INFO' + chunk(b'INAM', b'Seed title\0') + chunk(b'IART', b'Me\0'))
body += chunk(b'acid', acid) + chunk(b'cue ', cue) + chunk(b'smpl', smpl) + adtl + info
open(sys.argv[2], 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
PY
d="$out/sound_aiff"; mkdir -p "$d"
q sox -n -r 8000 -c 1 -b 16 "$d/mono.aiff" synth 0.05 sine 440
q sox -n -r 44100 -c 2 -b 24 "$d/stereo24.aiff" synth 0.02 sine 440
q sox -n -r 8000 -c 2 -b 8 "$d/stereo8.aiff" synth 0.05 sine 440
q ffmpeg -nostdin -y -f lavfi -i "sine=d=0.03:r=8000" -c:a pcm_s16be -f aiff "$d/ffmpeg.aiff"
d="$out/sound_mp3"; mkdir -p "$d"
q sox -n -r 44100 -c 2 -b 16 "$tmp/s.wav" synth 0.3 sine 440
q sox -n -r 22050 -c 1 -b 16 "$tmp/m.wav" synth 0.3 sine 440
q lame --quiet -b 128 --tt Seed --ta Fuzz --tl Album --ty 2024 --tn 3/9 --tg Rock --add-id3v2 "$tmp/s.wav" "$d/cbr.mp3"
q lame --quiet -V 4 --id3v1-only --tt Seed "$tmp/s.wav" "$d/vbr-xing.mp3"
q lame --quiet -b 32 --id3v2-only --tc "a comment" "$tmp/m.wav" "$d/mono-v2.mp3"
q lame --quiet -b 64 -t "$tmp/m.wav" "$d/nolametag.mp3"
q ffmpeg -nostdin -y -i "$tmp/s.wav" -c:a mp2 -b:a 128k -f mp2 "$d/layer2.mp3"
d="$out/sound_flac"; mkdir -p "$d"
q flac -s -8 --tag=TITLE=Seed --tag=ARTIST=Fuzz -o "$d/tags.flac" "$tmp/s.wav"
q flac -s -0 --no-seektable -o "$d/plain.flac" "$tmp/m.wav"
q sox -n -r 48000 -c 1 -b 24 "$d/24bit.flac" synth 0.05 sine 440
d="$out/sound_ogg"; mkdir -p "$d"
q oggenc -Q -q 0 -t Seed -a Fuzz -c LOOP=1 -c LOOPBEATS=4 -c LOOPHASKEY=1 -c LOOPKEY=3 -c LOOPISMAJOR=1 \
    -c LOOPTEMPO=120 -o "$d/loop.ogg" "$tmp/m.wav"
q oggenc -Q -q 2 -o "$d/stereo.ogg" "$tmp/s.wav"
d="$out/sound_wma"; mkdir -p "$d"
q ffmpeg -nostdin -y -i "$tmp/s.wav" -c:a wmav2 -b:a 64k -metadata title=Seed "$d/v2.wma"
q ffmpeg -nostdin -y -i "$tmp/m.wav" -c:a wmav1 -b:a 32k "$d/v1.wma"

# --- videos with sound, in the containers and codecs people add
d="$out/video_sound"; mkdir -p "$d"
v=(-f lavfi -i "testsrc=size=32x24:rate=5:duration=0.4" -f lavfi -i "sine=f=440:r=22050:d=0.4")
q ffmpeg -nostdin -y "${v[@]}" -c:v mpeg4 -c:a aac -b:a 32k -shortest "$d/aac.mp4"
q ffmpeg -nostdin -y "${v[@]}" -c:v mpeg4 -c:a libmp3lame -b:a 32k -ac 2 -shortest "$d/mp3.avi"
q ffmpeg -nostdin -y "${v[@]}" -c:v libvpx -c:a libvorbis -ac 2 -shortest "$d/vorbis.webm"
q ffmpeg -nostdin -y "${v[@]}" -c:v mjpeg -c:a pcm_s16le -shortest "$d/pcm.mov"
q ffmpeg -nostdin -y "${v[@]}" -c:v mpeg4 -c:a libopus -ac 2 -shortest "$d/opus.mkv"
q ffmpeg -nostdin -y "${v[@]}" -c:v flv -c:a mp3 -ar 22050 -shortest "$d/flash.flv"
q ffmpeg -nostdin -y -f lavfi -i "testsrc=size=32x24:rate=25:duration=0.2" -f lavfi -i "sine=r=44100:d=0.2" \
    -c:v mpeg1video -c:a mp2 -shortest -f mpeg "$d/program.mpg"
q ffmpeg -nostdin -y -f lavfi -i "testsrc=size=32x24:rate=5:duration=0.4" -c:v mpeg4 "$d/silent.mp4"
q ffmpeg -nostdin -y -f lavfi -i "sine=f=440:r=8000:d=0.2" -ac 6 -c:a ac3 "$d/six.ac3"

# --- tags and MP3 headers
d="$out/id3_mp3"; mkdir -p "$d"
cp "$out"/sound_mp3/*.mp3 "$d/" 2>/dev/null || true
if command -v id3v2 >/dev/null; then
    cp "$d/nolametag.mp3" "$d/id3v23.mp3" && q id3v2 --id3v2-only -a Artist -t Title -A Album -c "Comment" -y 2001 -T 4/12 "$d/id3v23.mp3"
fi
head -c 2000 "$d/cbr.mp3" > "$d/head.mp3" 2>/dev/null || true

# --- playlists (kind byte: cbs dtb m3u pls pl wpl asx wax rmp xml txt cl3)
printf '#EXTM3U\n#EXTINF:123,Artist - Title\n/music/a.mp3\nC:\\Music\\b.wav\n\nrelative/c.ogg\n' > "$tmp/l.m3u"
kinded playlist m3u 2 "$tmp/l.m3u"
printf '[playlist]\nNumberOfEntries=2\nFile1=/music/a.mp3\nTitle1=A\nLength1=100\nFile2=b.wav\nVersion=2\n' > "$tmp/l.pls"
kinded playlist pls 3 "$tmp/l.pls"
printf '<?wpl version="1.0"?>\n<smil><head><title>List</title></head><body><seq><media src="a.mp3"/><media src="C:\\Music\\b.wma"/></seq></body></smil>\n' > "$tmp/l.wpl"
kinded playlist wpl 5 "$tmp/l.wpl"
printf '<asx version="3.0"><title>T</title><entry><title>One</title><ref href="a.wma"/></entry><entry><ref href="file:///b.mp3"/></entry></asx>\n' > "$tmp/l.asx"
kinded playlist asx 6 "$tmp/l.asx"
printf '<?xml version="1.0"?>\n<plist version="1.0"><dict><key>Tracks</key><dict><key>1</key><dict><key>Name</key><string>One</string><key>Location</key><string>file://localhost/music/a.mp3</string><key>Total Time</key><integer>1000</integer></dict></dict></dict></plist>\n' > "$tmp/l.xml"
kinded playlist xml 9 "$tmp/l.xml"
printf 'Name\tArtist\tTime\tLocation\nOne\tMe\t100\tC:\\Music\\a.mp3\n' > "$tmp/l.txt"
kinded playlist txt 10 "$tmp/l.txt"
printf '<?xml version="1.0"?><PACKAGE><TRACKLIST><TRACK><FILENAME>a.mp3</FILENAME><TITLE>x</TITLE></TRACK></TRACKLIST></PACKAGE>\n' > "$tmp/l.rmp"
kinded playlist rmp 8 "$tmp/l.rmp"
printf 'a.mp3\n/b/c.wav\n' > "$tmp/l.pl"
kinded playlist pl 4 "$tmp/l.pl"
kinded playlist cbs 0 "$tmp/l.pl"
kinded playlist generic 11 "$tmp/l.m3u"

# --- ini, CSV, XML, string files (kind byte: ini csv tsv xml engine language)
printf '; comment\n[General]\nName=Seed\nCount = 3\n\n[Other Section]\nKey=Value with = sign\nEmpty=\n' > "$tmp/a.ini"
kinded text_files ini 0 "$tmp/a.ini"
printf 'Name,Code,"Quoted, with comma"\nEnglish,1033,"a ""b"""\nDeutsch,1031,x\n' > "$tmp/a.csv"
kinded text_files csv 1 "$tmp/a.csv"
printf 'Name\tCode\nEnglish\t1033\n' > "$tmp/a.tsv"
kinded text_files tsv 2 "$tmp/a.tsv"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<!-- c -->\n<root a="1"><name>x &amp; y</name><list><item id="2">t</item><empty/></list><![CDATA[raw <data>]]></root>\n' > "$tmp/a.xml"
kinded text_files xml 3 "$tmp/a.xml"
printf '[Strings]\nIDS_ENGINE_TITLE=Engine\nIDS_OK=OK\\nNext\n' > "$tmp/e.txt"
kinded text_files engine 4 "$tmp/e.txt"
printf '; strings\n[Strings]\nIDS_OK=OK\\tTab \\"q\\"\nTitle="Quoted"\nCount=12\n' > "$tmp/l.txt"
kinded text_files language 5 "$tmp/l.txt"

# --- images
d="$out/image_bmp"; mkdir -p "$d"
q convert -size 7x5 gradient:red-blue "$tmp/g.png"
q convert "$tmp/g.png" BMP3:"$d/24.bmp"
q convert "$tmp/g.png" -type Palette BMP3:"$d/8.bmp"
q convert "$tmp/g.png" -monochrome BMP3:"$d/1.bmp"
q convert "$tmp/g.png" -colors 16 -compress RLE BMP3:"$d/rle.bmp"
q convert "$tmp/g.png" -alpha on BMP:"$d/32.bmp"
q convert "$tmp/g.png" -colors 16 BMP2:"$d/os2.bmp"
d="$out/image_gif"; mkdir -p "$d"
q convert "$tmp/g.png" "$d/a.gif"
q convert -size 4x4 xc:red -size 4x4 xc:blue -delay 10 "$d/anim.gif"
q convert "$tmp/g.png" -interlace GIF -transparent red "$d/interlaced.gif"
d="$out/image_pcx"; mkdir -p "$d"
q convert "$tmp/g.png" "$d/24.pcx"
q convert "$tmp/g.png" -type Palette "$d/8.pcx"
q convert "$tmp/g.png" -monochrome "$d/1.pcx"
d="$out/image_png"; mkdir -p "$d"
cp "$tmp/g.png" "$d/rgb.png"
q convert "$tmp/g.png" -type Palette PNG8:"$d/palette.png"
q convert "$tmp/g.png" -colorspace Gray "$d/gray.png"
q convert "$tmp/g.png" -alpha on -channel A -evaluate set 50% PNG32:"$d/alpha.png"
q convert "$tmp/g.png" -depth 16 PNG48:"$d/deep.png"
q convert "$tmp/g.png" -interlace PNG "$d/interlaced.png"
d="$out/image_jpg"; mkdir -p "$d"
q convert "$tmp/g.png" -quality 80 "$d/rgb.jpg"
q convert "$tmp/g.png" -colorspace Gray "$d/gray.jpg"
q convert "$tmp/g.png" -colorspace CMYK "$d/cmyk.jpg"
q convert "$tmp/g.png" -interlace JPEG "$d/progressive.jpg"
q convert "$tmp/g.png" -sampling-factor 2x2 "$d/420.jpg"
d="$out/image_tif"; mkdir -p "$d"
q convert "$tmp/g.png" -compress None "$d/plain.tif"
q convert "$tmp/g.png" -compress LZW "$d/lzw.tif"
q convert "$tmp/g.png" -compress Zip -alpha on "$d/zip-alpha.tif"
q convert "$tmp/g.png" -monochrome -compress Group4 "$d/g4.tif"
q convert "$tmp/g.png" -type Palette -compress RLE "$d/packbits.tif"
q convert "$tmp/g.png" -colorspace CMYK "$d/cmyk.tif"
q convert "$tmp/g.png" -compress JPEG "$d/jpeg.tif"
# Metafiles: a placeable one and a plain one with pens, brushes, shapes and text.
d="$out/image_wmf"; mkdir -p "$d"
python3 - "$d" <<'PY'
import struct, sys
def rec(fn, words):
    return struct.pack('<IH', 3 + len(words), fn) + b''.join(struct.pack('<h', w) for w in words)
def text(x, y, s):
    b = s.encode() + (b'\0' if len(s) % 2 else b'')
    words = struct.pack('<h', len(s)) + b + struct.pack('<hh', y, x)
    return struct.pack('<IH', 3 + len(words) // 2, 0x0521) + words
body = (rec(0x020B, [0, 0]) + rec(0x020C, [100, 200]) + rec(0x02FC, [0, 0x00FF, 0x0000, 0])
        + rec(0x012D, [0]) + rec(0x02FA, [0, 1, 0, 0x00FF, 0]) + rec(0x012D, [1])
        + rec(0x041B, [80, 150, 10, 20]) + rec(0x0418, [60, 120, 5, 5])
        + rec(0x0213, [90, 190]) + rec(0x0214, [0, 0])
        + rec(0x0324, [3, 10, 10, 50, 10, 30, 40]) + text(5, 5, 'Hi'))
body += struct.pack('<IH', 3, 0)
words = (18 + len(body)) // 2
maxrec = 8
hdr = struct.pack('<HHHIHIH', 1, 9, 0x300, words, 2, maxrec, 0)
open(sys.argv[1] + '/plain.wmf', 'wb').write(hdr + body)
place = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, 200, 100, 1440, 0)
chk = 0
for i in range(0, 20, 2):
    chk ^= struct.unpack('<H', place[i:i+2])[0]
place += struct.pack('<H', chk)
open(sys.argv[1] + '/placeable.wmf', 'wb').write(place + hdr + body)
PY

# --- our own writers: peaks, seek maps, sound lists, clip art, registry
mkdir -p "$out/image_aum"
q convert "$tmp/g.png" -quality 70 "$tmp/g.jpg"
"$maker" "$out" "$out/sound_wav/mono16.wav" "$tmp/g.png" "$tmp/g.jpg" >/dev/null 2>&1 ||
    echo "fuzz_make_seeds failed" >&2
# The project file and its chunks (tracks, clips, envelopes, mappings, markers).
"$(dirname "$maker")/make_project_seeds" "$out" "$out/sound_wav/mono16.wav" >/dev/null 2>&1 ||
    echo "make_project_seeds failed" >&2
# Beat maps: the 36-byte header, then transient and beat records.
python3 - "$out/sidecar_files/beats" <<'PY'
import struct, sys, os
os.makedirs(os.path.dirname(sys.argv[1]), exist_ok=True)
hdr = struct.pack('<dii i f B ? 2x f i', 120.0, 4, 3, 0, 0.9, 5, True, 0.75, 4)
hdr = hdr[:36].ljust(36, b'\0')
rec = lambda t, s: struct.pack('<dfI', t, s, 0)
data = hdr + rec(10.0, 0.5) + rec(250.0, 0.9) + rec(260.0, 0.1) + rec(0.0, 1.0) + rec(500.0, 1.0) + rec(1000.0, 1.0) + rec(1500.0, 1.0)
open(sys.argv[1], 'wb').write(b'\x02' + data)
PY

# --- RIFF trees: every RIFF seed above
mkdir -p "$out/riff"
for f in "$out"/sound_wav/*.wav; do cp "$f" "$out/riff/"; done
for f in "$out"/sound_lists/*; do [[ -f $f ]] && tail -c +2 "$f" > "$out/riff/$(basename "$f").riff"; done

# --- presets (kind byte: chain, instrument preset v1, v2, meta preset v1, v2)
mkdir -p "$out/presets"
python3 - "$out/presets" <<'PY'
import struct, sys
def chunk(cid, data):
    pad = b'\0' if len(data) % 2 else b''
    return cid + struct.pack('<I', len(data)) + data + pad
def riff(form, body):
    return b'RIFF' + struct.pack('<I', 4 + len(body)) + form + body
guid = bytes(range(16))
efxd = struct.pack('<f', 3.1) + guid + struct.pack('<iiii', 1, 0, 0, 8) + b'\x01\x02\x03\x04\x05\x06\x07\x08'
chain = riff(b'test', chunk(b'LIST', b'EfxL' + chunk(b'EfxD', efxd) + chunk(b'TEnv', b'\0' * 80)))
open(sys.argv[1] + '/chain', 'wb').write(b'\x00' + chain)
mipr = riff(b'MIPR', chunk(b'MIIF', b'\x01\0\0\0' + b'icon.png'.ljust(260, b'\0')) + chunk(b'LIST', b'MIPS' + chunk(b'LIST', b'EfxL' + chunk(b'EfxD', efxd))))
open(sys.argv[1] + '/instv1', 'wb').write(b'\x01' + mipr)
xml = b'<?xml version="1.0" encoding="UTF-8"?>\n<InstrumentPreset version="2" icon="piano.png"><Instruments><Plugin guid="{00010203-0405-0607-0809-0A0B0C0D0E0F}" on="1" settings="AQIDBA=="/></Instruments><Effects/></InstrumentPreset>\n'
open(sys.argv[1] + '/instv2', 'wb').write(b'\x02' + xml)
meta1 = struct.pack('<f', 1.0) + b'Seed'.ljust(124, b'\0') + guid + struct.pack('<i', 1)
meta1 += struct.pack('<f', 1.0) + guid + b'\x01\0\0\0' + guid + struct.pack('<I', 4) + b'abcd'
open(sys.argv[1] + '/metav1', 'wb').write(b'\x03' + meta1)
PY

# --- resources: the GUI library's compiled resources and a dialog template
mkdir -p "$out/resources"
python3 - "$out/resources/dialog.res" <<'PY'
import struct, sys
def sz(s):
    return s.encode('utf-16-le') + b'\0\0'
def align(b):
    return b + b'\0' * ((4 - len(b) % 4) % 4)
# DLGTEMPLATE with one button and a font.
dlg = struct.pack('<IIHhhhh', 0x80C800C0, 0, 1, 0, 0, 100, 50) + sz('') + sz('') + sz('Seed') + struct.pack('<H', 8) + sz('MS Shell Dlg')
dlg = align(dlg) + struct.pack('<IIhhhhH', 0x50010000, 0, 5, 5, 40, 14, 1) + struct.pack('<HH', 0xFFFF, 0x0080) + sz('OK') + struct.pack('<H', 0)
def entry(typ, name, data):
    hdr = struct.pack('<HH', 0xFFFF, typ) + struct.pack('<HH', 0xFFFF, name)
    hdr = align(hdr) + struct.pack('<IHHII', 0, 0x1030, 0x0409, 0, 0)
    head = struct.pack('<II', len(data), 8 + len(hdr)) + hdr
    return align(head + data)
empty = struct.pack('<II', 0, 32) + struct.pack('<HHHH', 0xFFFF, 0, 0xFFFF, 0) + struct.pack('<IHHII', 0, 0, 0, 0, 0)
open(sys.argv[1], 'wb').write(empty + entry(5, 100, dlg) + entry(6, 1, struct.pack('<H', 2) + sz('x')))
PY
find "$out" -type f | wc -l | xargs echo "seed files:"
