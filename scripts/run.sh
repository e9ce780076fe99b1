#!/usr/bin/env bash
# Sets up, builds and starts the program. Arguments are passed on to it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
BUILD_TESTS="${BUILD_TESTS:-OFF}" bash "$root/scripts/build.sh"
build_dir="${BUILD_DIR:-$root/build}"
app="$build_dir/bin/Palaveen10"
if [[ ! -x "$app" ]]; then
    echo "The build did not produce $app." >&2
    exit 1
fi
if [[ -z "${DISPLAY:-}" ]]; then
    echo "Palaveen needs a display: DISPLAY is not set (start it from a desktop session, or under xvfb-run)." >&2
    exit 1
fi
echo "Starting Palaveen: its main window opens with an empty arrangement, the details panel and the status bar."
echo "Close the window (or press Ctrl+C here) to quit. Its log is in the per-user data folder's Logs folder."
exec "$app" "$@"
