#!/usr/bin/env bash
# Checks that every outside tool, coder and module the tests call is present.
# Prints one line per missing item with the Debian package that provides it
# (all of them are in scripts/packages.txt) and fails when anything is missing.
set -uo pipefail

missing=0
report() {
    echo "check-tools: missing $1 (Debian package $2)" >&2
    missing=$((missing + 1))
}

# Programs: name (or absolute path) and package.
tools=(
    "sox sox" "soxi sox"
    "flac flac" "metaflac flac"
    "lame lame"
    "oggenc vorbis-tools" "oggdec vorbis-tools" "ogginfo vorbis-tools" "vorbiscomment vorbis-tools"
    "vorbisgain vorbisgain"
    "ffmpeg ffmpeg" "ffprobe ffmpeg"
    "/usr/bin/convert imagemagick"
    "djpeg libjpeg-turbo-progs" "cjpeg libjpeg-turbo-progs"
    "pngcheck pngcheck"
    "gifsicle gifsicle"
    "tiffinfo libtiff-tools" "tiffset libtiff-tools"
    "mpg123 mpg123"
    "id3v2 id3v2"
    "eyeD3 eyed3"
    "x86_64-w64-mingw32-windres binutils-mingw-w64-x86-64"
    "x86_64-w64-mingw32-gcc gcc-mingw-w64-x86-64"
    "i686-w64-mingw32-gcc gcc-mingw-w64-i686"
    "xvfb-run xvfb" "xauth xauth"
    "python3 python3" "/usr/bin/python3 python3"
    "openssl openssl"
    "ip iproute2"
    "jackd jackd2" "jack_lsp jackd2" "jack_connect jackd2" "jack_bufsize jackd2"
    "xmllint libxml2-utils"
    "jq jq"
    "iconv libc-bin"
    "cmp diffutils"
)
for entry in "${tools[@]}"; do
    read -r tool package <<<"$entry"
    if [[ "$tool" == /* ]]; then
        [[ -x "$tool" ]] || report "$tool" "$package"
    else
        command -v "$tool" >/dev/null 2>&1 || report "$tool" "$package"
    fi
done

# ImageMagick coders the tests read and write through /usr/bin/convert
# (name, modes wanted, package).
if [[ -x /usr/bin/convert ]]; then
    formats="$(/usr/bin/convert -list format 2>/dev/null)"
    coders=(
        "BMP rw imagemagick" "BMP3 rw imagemagick" "GIF rw imagemagick" "PCX rw imagemagick"
        "PNG rw imagemagick" "PNG24 rw imagemagick" "JPEG rw imagemagick" "TIFF rw imagemagick"
        "WMF r libmagickcore-6.q16-6-extra"
    )
    for entry in "${coders[@]}"; do
        read -r coder modes package <<<"$entry"
        line="$(awk -v name="$coder" '{ n = $1; sub(/\*$/, "", n) } n == name { print $3; exit }' <<<"$formats")"
        ok=1
        [[ "$modes" == *r* && "${line:0:1}" != r ]] && ok=0
        [[ "$modes" == *w* && "${line:1:1}" != w ]] && ok=0
        ((ok)) || report "ImageMagick coder $coder ($modes)" "$package"
    done
fi

# Python modules the tests import.
if [[ -x /usr/bin/python3 ]]; then
    /usr/bin/python3 -c 'import mido' >/dev/null 2>&1 || report "Python module mido for /usr/bin/python3" "python3-mido"
fi

if ((missing > 0)); then
    echo "check-tools: $missing item(s) missing; install them with scripts/setup.sh" >&2
    exit 1
fi
exit 0
