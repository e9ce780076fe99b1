#!/usr/bin/env bash
# Sets up, builds and runs every test (GUI tests under a virtual X display).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
# Every tool and coder the tests call, named by its package when missing.
bash "$root/scripts/check-tools.sh"
start=$(date +%s)
bash "$root/scripts/build.sh"
echo "build: $(( $(date +%s) - start )) s"
build_dir="${BUILD_DIR:-$root/build}"
cd "$build_dir"
# Tests never reach a real sound card: the engine runs on its null device.
export PALAVEEN_AUDIO=null
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 600 "$@"
