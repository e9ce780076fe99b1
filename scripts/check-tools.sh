#!/usr/bin/env bash
# Checks that every outside tool and coder the tests call is present, before
# any test runs. Prints one line per missing item with the Debian package that
# provides it and exits non-zero when anything is missing.
set -uo pipefail

missing=0
need() { # need <command> <package>
    if ! command -v "$1" >/dev/null 2>&1; then
        echo "check-tools: '$1' is missing: install the Debian package $2" >&2
        missing=1
    fi
}

need sox sox
need soxi sox
need flac flac
need metaflac flac
need lame lame
need mpg123 mpg123
need oggenc vorbis-tools
need oggdec vorbis-tools
need ogginfo vorbis-tools
need vorbiscomment vorbis-tools
need vorbisgain vorbisgain
need ffmpeg ffmpeg
need ffprobe ffmpeg
need /usr/bin/convert imagemagick
need djpeg libjpeg-turbo-progs
need cjpeg libjpeg-turbo-progs
need pngcheck pngcheck
need gifsicle gifsicle
need tiffset libtiff-tools
need tiffinfo libtiff-tools
need id3v2 id3v2
need eyeD3 eyed3
need /usr/bin/python3 python3
need python3 python3
need openssl openssl
need ip iproute2
need iconv libc-bin
need cmp diffutils
need xmllint libxml2-utils
need jq jq
need jackd jackd2
need jack_lsp jackd2
need jack_connect jackd2
need jack_bufsize jackd2
need xvfb-run xvfb
need xauth xauth
need x86_64-w64-mingw32-windres binutils-mingw-w64-x86-64
need x86_64-w64-mingw32-gcc gcc-mingw-w64-x86-64
need i686-w64-mingw32-gcc gcc-mingw-w64-i686

# Coders and modules that a tool loads on its own.
if command -v /usr/bin/convert >/dev/null 2>&1; then
    formats="$(/usr/bin/convert -list format 2>/dev/null)"
    if ! grep -Eq '^ *WMF\*? +WMF +r' <<<"$formats"; then
        echo "check-tools: ImageMagick cannot read WMF: install the Debian package libmagickcore-6.q16-6-extra" >&2
        missing=1
    fi
    # The coders the image tests write and read back.
    for coder in BMP BMP3 GIF PCX PNG PNG24 JPEG TIFF; do
        if ! grep -Eq "^ *${coder}\\*? +[A-Z0-9]+ +rw" <<<"$formats"; then
            echo "check-tools: ImageMagick cannot read and write $coder: install the Debian package imagemagick" >&2
            missing=1
        fi
    done
fi
if command -v sox >/dev/null 2>&1 && ! sox -h 2>/dev/null | grep -q ' mp3 '; then
    echo "check-tools: sox cannot handle MP3: install the Debian package libsox-fmt-all" >&2
    missing=1
fi
# The tests run Debian's Python (/usr/bin/python3), whatever else stands in PATH.
if [[ -x /usr/bin/python3 ]] && ! /usr/bin/python3 -c 'import mido' 2>/dev/null; then
    echo "check-tools: Python's mido module is missing: install the Debian package python3-mido" >&2
    missing=1
fi

exit $missing
