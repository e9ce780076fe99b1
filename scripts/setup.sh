#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt that are missing.
# Idempotent: on a machine that has them all it asks apt nothing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t wanted < <(grep -v '^\s*#' "$here/packages.txt" | sed '/^\s*$/d')
missing=()
native="$(dpkg --print-architecture)"
for p in "${wanted[@]}"; do
    # "name:arch" asks for that architecture; a plain name for this machine's own (or "all").
    if [[ "$p" == *:* ]]; then arch="${p##*:}"; else arch="$native|all"; fi
    dpkg-query -W -f='${Architecture} ${Status}\n' "$p" 2>/dev/null | grep -qE "^($arch) install ok installed$" ||
        missing+=("$p")
done
if [[ $(id -u) -ne 0 ]]; then
    SUDO=sudo
else
    SUDO=
fi
if ((${#missing[@]} > 0)); then
    echo "setup: installing ${#missing[@]} package(s): ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # Packages of the i386 architecture (the 32-bit plug-in bridge) need it enabled.
    if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
        $SUDO dpkg --add-architecture i386
    fi
    $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
    $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

# 32-bit programs (the bridge for 32-bit plug-ins): a kernel built without
# i386 support runs them through qemu's user-mode emulator, registered once.
# Best effort: where this cannot be done the 32-bit bridge tests say so and skip.
if [[ -x /lib/ld-linux.so.2 && -x /usr/bin/qemu-i386-static ]] && ! /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
    binfmt=/proc/sys/fs/binfmt_misc
    [[ -e $binfmt/register ]] || $SUDO mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || true
    if [[ -e $binfmt/register && ! -e $binfmt/qemu-i386 ]]; then
        printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' |
            $SUDO tee "$binfmt/register" >/dev/null 2>&1 || true
    fi
    /lib/ld-linux.so.2 --version >/dev/null 2>&1 || echo "setup: this kernel cannot run 32-bit programs; the 32-bit bridge tests will skip"
fi
