#!/usr/bin/env bash
# Configures and builds the whole tree with Ninja (and ccache when present).
# BUILD_DIR (default build/), BUILD_TYPE (default Release: -O2, no debug information;
# RelWithDebInfo or Debug for debugging), SANITIZE=1 for ASan+UBSan, SANITIZE=thread for TSan.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build}"
build_type="${BUILD_TYPE:-Release}"
sanitize="${SANITIZE:-0}"
tests="${BUILD_TESTS:-ON}"

# One cache outside the repo, shared by every clone of it on this machine.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"

san=OFF
tsan=OFF
[[ "$sanitize" == 1 ]] && san=ON
[[ "$sanitize" == thread ]] && tsan=ON
cmake -S "$root" -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE="$build_type" \
    -DPV_SANITIZE="$san" \
    -DPV_SANITIZE_THREAD="$tsan" \
    -DPV_BUILD_TESTS="$tests" >/dev/null
cmake --build "$build_dir" -j "${JOBS:-$(nproc)}" ${BUILD_TARGET:+--target $BUILD_TARGET}
