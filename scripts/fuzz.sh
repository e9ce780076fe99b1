#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang with libFuzzer, AddressSanitizer and
# UBSan) into build-fuzz/, makes their seed files and runs each target for
# SECONDS (default 60). Prints per target the time, executions, coverage and
# findings; crash, timeout and out-of-memory inputs are kept under
# build-fuzz/fuzz-findings/<target>/.
# FUZZ_BUILD_DIR, FUZZ_TARGETS (names, space-separated), FUZZ_PARALLEL
# (targets run at once, default 3) change what it does.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build_dir="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
parallel="${FUZZ_PARALLEL:-3}"
bash "$root/scripts/setup.sh"

export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
CC=clang-15 CXX=clang++-15 cmake -S "$root" -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON -DPV_FUZZ=ON -DPV_BUILD_TESTS=OFF >/dev/null
# Only the named targets when FUZZ_TARGETS is given; the project-side seeds
# come with make_project_seeds, built with fuzz_all or with any target that
# links the program's libraries.
extra=()
if [[ -n "${FUZZ_TARGETS:-}" ]] && grep -qE 'fuzz_(project_file|track_chunks|clip_chunks|automation_chunks|ruler_markers|effect_chain|thumbnail_cache)' <<<"$FUZZ_TARGETS"; then
    extra=(make_project_seeds)
fi
cmake --build "$build_dir" -j "${JOBS:-3}" --target ${FUZZ_TARGETS:-fuzz_all} fuzz_make_seeds "${extra[@]}"

seeds="$build_dir/fuzz-seeds"
bash "$root/fuzz/make-seeds.sh" "$seeds" "$build_dir/fuzz/fuzz_make_seeds"

targets="${FUZZ_TARGETS:-$(cd "$build_dir/fuzz" && ls fuzz_* | grep -v fuzz_make_seeds)}"
findings="$build_dir/fuzz-findings"
logs="$build_dir/fuzz-logs"
rm -rf "$findings"
mkdir -p "$findings" "$logs"
export PALAVEEN_AUDIO=null
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer || true)}"

run_one() {
    local t="$1"
    local corpus="$build_dir/fuzz-corpus/$t"
    local out="$findings/$t"
    mkdir -p "$corpus" "$out"
    local dirs=("$corpus")
    [[ -d "$seeds/${t#fuzz_}" ]] && dirs+=("$seeds/${t#fuzz_}")
    local start end
    start=$(date +%s)
    # -fork keeps going after a finding, so one run reports them all.
    "$build_dir/fuzz/$t" "${dirs[@]}" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
        -max_len=65536 -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -artifact_prefix="$out/" >"$logs/$t.log" 2>&1 || true
    end=$(date +%s)
    local execs cov crashes
    execs=$(grep -oE '^#[0-9]+' "$logs/$t.log" | tail -1 | tr -d '#' || true)
    cov=$(grep -oE 'cov: [0-9]+' "$logs/$t.log" | tail -1 | grep -oE '[0-9]+' || true)
    crashes=$(find "$out" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | wc -l)
    printf '%-22s %5ss  execs %10s  cov %6s  findings %s\n' "$t" "$((end - start))" "${execs:-?}" "${cov:-?}" "$crashes"
}

echo "target                  time      executions     coverage  findings (in $findings)"
pids=()
for t in $targets; do
    run_one "$t" > "$logs/$t.summary" &
    pids+=($!)
    if (( ${#pids[@]} >= parallel )); then
        wait "${pids[0]}" || true
        pids=("${pids[@]:1}")
    fi
done
wait || true
total=0
for t in $targets; do
    cat "$logs/$t.summary"
    n=$(awk '{print $NF}' "$logs/$t.summary")
    total=$((total + n))
done
echo "findings in all: $total"
[[ $total == 0 ]]
