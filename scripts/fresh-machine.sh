#!/usr/bin/env bash
# Repeats a newcomer's path on a fresh Debian 12 machine: a scratch Debian 12
# root made with debootstrap, a fresh clone of this repository's main branch
# inside it, then the README's two commands in turn, as root, inside the root.
# Reports each step with its time and which one failed. Slow (a cold build):
# check a change to packages or scripts with it before it lands, not in CI.
#
#   sudo bash scripts/fresh-machine.sh [ROOT_FOLDER] [BRANCH]
#
# ROOT_FOLDER defaults to /var/tmp/palaveen-fresh (made anew each run);
# BRANCH defaults to main. KEEP=1 leaves the root in place afterwards.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${1:-/var/tmp/palaveen-fresh}"
branch="${2:-main}"
mirror="${MIRROR:-http://deb.debian.org/debian}"

if [[ $(id -u) -ne 0 ]]; then
    echo "fresh-machine: run as root (debootstrap and chroot need it)" >&2
    exit 2
fi
case "$target" in
    /|/root|/home|/usr|/var|/tmp|/var/tmp) echo "fresh-machine: refusing to use $target" >&2; exit 2 ;;
esac

step() { echo "== $(date +%H:%M:%S) $*"; }
mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[i]}" 2>/dev/null || true
    done
    if [[ "${KEEP:-0}" != 1 && -d "$target" ]]; then
        rm -rf --one-file-system "$target"
    fi
}
trap cleanup EXIT

if ! command -v debootstrap >/dev/null; then
    step "installing debootstrap on this machine"
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends debootstrap >/dev/null
fi

rm -rf --one-file-system "$target"
step "debootstrap bookworm into $target"
t0=$(date +%s)
debootstrap --variant=minbase bookworm "$target" "$mirror" >"$target.debootstrap.log" 2>&1 || {
    echo "fresh-machine: FAILED at debootstrap (log: $target.debootstrap.log)" >&2
    exit 1
}
echo "   debootstrap: $(($(date +%s) - t0)) s"

# The machine's package sources (with updates and security), name resolution,
# and the kernel file systems a build and a virtual display need.
if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    rm -f "$target/etc/apt/sources.list"
    cp /etc/apt/sources.list.d/debian.sources "$target/etc/apt/sources.list.d/"
fi
cp -L /etc/resolv.conf "$target/etc/resolv.conf"
for m in proc sys dev dev/pts; do
    mkdir -p "$target/$m"
done
mount -t proc proc "$target/proc" && mounted+=("$target/proc")
mount --rbind /sys "$target/sys" && mounted+=("$target/sys")
mount --rbind /dev "$target/dev" && mounted+=("$target/dev")
mount -t tmpfs tmpfs "$target/tmp" && mounted+=("$target/tmp")
chmod 1777 "$target/tmp"
mkdir -p "$target/run/shm"

step "fresh clone of $branch"
git clone -q --branch "$branch" "file://$repo" "$target/root/palaveen"

in_root() { chroot "$target" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb "$@"; }

failed=0
step "README command 2: bash scripts/test.sh"
t0=$(date +%s)
if in_root bash -c 'cd /root/palaveen && bash scripts/test.sh' >"$target.test.log" 2>&1; then
    echo "   test.sh passed: $(($(date +%s) - t0)) s"
else
    echo "   test.sh FAILED after $(($(date +%s) - t0)) s; last lines of $target.test.log:" >&2
    tail -n 30 "$target.test.log" >&2
    failed=1
fi

# The program runs until it is closed: started under a virtual display, it
# passes when run.sh ends with 0 (nothing to start yet) or the program is
# still running after a while, which is then asked to end.
step "README command 1: bash scripts/run.sh"
t0=$(date +%s)
in_root bash -c 'cd /root/palaveen && xvfb-run -a bash scripts/run.sh' >"$target.run.log" 2>&1 &
runner=$!
program="^/root/palaveen/build/bin/Palaveen10"
result=""
while [[ -z "$result" ]]; do
    if ! kill -0 "$runner" 2>/dev/null; then
        if wait "$runner"; then result=passed; else result=FAILED; fi
    elif pgrep -f "$program" >/dev/null; then
        sleep 10
        if pgrep -f "$program" >/dev/null; then
            result="passed (the program started and ran)"
            pkill -TERM -f "$program" || true
            wait "$runner" 2>/dev/null || true
        fi
    else
        sleep 2
    fi
done
echo "   run.sh $result: $(($(date +%s) - t0)) s"
[[ "$result" == FAILED ]] && { tail -n 30 "$target.run.log" >&2; failed=1; }

if ((failed)); then
    echo "fresh-machine: FAILED (logs: $target.*.log)"
    exit 1
fi
echo "fresh-machine: both README commands passed on a fresh Debian 12 root"
