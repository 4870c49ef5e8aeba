#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/, writes their seed corpora, replays the saved
# findings of fuzz/regressions/<target>/ and then fuzzes each target for SECONDS_PER_TARGET
# seconds (default 20), each input bounded in time and memory. Exits non-zero on a finding;
# the input that caused it is left in build-fuzz/findings/<target>/.
#
# With --fixed-seeds (the test command's short run) each target starts from a fixed seed,
# printed, and from its seed corpus and saved findings only, not from the corpus grown by
# earlier runs, so a failure can be replayed with the same command. Without it the seeds are
# random and the corpus grows in build-fuzz/corpus/<target>/ from run to run.
#
# usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [--fixed-seeds]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
fixed=0
if [ "${2:-}" = "--fixed-seeds" ]; then
    fixed=1
elif [ -n "${2:-}" ]; then
    echo "usage: $0 [SECONDS_PER_TARGET] [--fixed-seeds]" >&2
    exit 2
fi
build="$top/build-fuzz"
targets=()
for src in "$top"/fuzz/*Fuzz.cpp; do
    targets+=("$(basename "$src" .cpp)")
done

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSARUNE_FUZZ=ON -DTESSARUNE_TESTS=OFF >/dev/null
ninja -C "$build" -j2 make-fuzz-seeds "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0
"$build/make-fuzz-seeds" "$build/seeds"

status=0
index=0
for target in "${targets[@]}"; do
    index=$((index + 1))
    corpus="$build/corpus/$target"
    seedOption=()
    if [ "$fixed" -eq 1 ]; then
        # A fresh corpus each time: what the run explores depends on the seed alone.
        corpus="$build/corpus-fixed/$target"
        rm -rf "$corpus"
        seedOption=(-seed=$((1000 + index)))
    fi
    findings="$build/findings/$target"
    mkdir -p "$corpus" "$findings"
    regressions="$top/fuzz/regressions/$target"
    inputs=("$corpus" "$build/seeds/$target")
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        echo "== $target: saved findings"
        "$build/$target" -rss_limit_mb=2048 -timeout=10 "$regressions"/* || status=1
        inputs+=("$regressions")
    fi
    if [ "$fixed" -eq 1 ]; then
        echo "== $target: $seconds s, ${seedOption[0]}"
    else
        echo "== $target: $seconds s"
    fi
    # -max_len lets a document or set-file line pass the 4096 bytes that line reading keeps.
    if ! "$build/$target" "${seedOption[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=10 \
        -max_len=16384 -print_final_stats=1 -artifact_prefix="$findings/" "${inputs[@]}" \
        2>"$build/$target.log"; then
        tail -n 60 "$build/$target.log"
        status=1
    fi
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/$target.log" | sed "s/^/$target /" || true
done

if [ "$status" -ne 0 ]; then
    echo "The fuzz run found a fault; see build-fuzz/findings/."
fi
exit "$status"
