#!/usr/bin/env bash
# Sets up, builds and starts the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
BUILD_TESTS="${BUILD_TESTS:-OFF}" bash "$root/scripts/build.sh"
build_dir="${BUILD_DIR:-$root/build}"
app="$build_dir/app/Palaveen10"
if [[ -x "$app" ]]; then
    exec "$app" "$@"
fi
echo "All libraries are built in $build_dir; the main program Palaveen10 itself is not built yet."
