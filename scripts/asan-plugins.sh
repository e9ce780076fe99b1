#!/usr/bin/env bash
# Scanning broken plug-ins under AddressSanitizer and UBSan: builds the plug-in
# tests and the host programs into build-asan/ (BUILD_DIR changes it) with
# SANITIZE=1 and runs the tests labelled "asan-plugins" there. Slow, so not
# part of CI; run it after changing scanning or the host programs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BUILD_DIR:-$root/build-asan}"
BUILD_DIR="$build_dir" SANITIZE=1 BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    BUILD_TARGET="tonehub_plugin_tests Palaveen64BitVST PalaveenVST3" bash "$root/scripts/build.sh"
cd "$build_dir"
export PALAVEEN_AUDIO=null
# The crash bracket forks scans that are meant to die; leaks of the probed modules are not ours.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:handle_segv=0:allow_user_segv_handler=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
ctest -L asan-plugins --output-on-failure --timeout 600 "$@"
