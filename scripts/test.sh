#!/usr/bin/env bash
# Builds and runs every test twice: a normal build, and a build with AddressSanitizer and
# UndefinedBehaviorSanitizer; then the tests of work on several threads with ThreadSanitizer,
# and a short fuzz run. The sanitizer builds leave out the benchmarks, which no test runs.
# Exits non-zero when any test fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" --test

status=0
run_suite() {
    local dir=$1
    shift
    echo "== $dir"
    cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir"
    (cd "$dir" && ctest --output-on-failure --timeout 600) || status=1
}

run_suite "$top/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Leaks inside system libraries that keep their state for the life of the process (font
# configuration, the desktop bus) are theirs, not ours: tests/lsan.supp lists them.
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0
run_suite "$top/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARUNE_SANITIZE=ON -DTESSARUNE_BENCH=OFF

# The tests that run work on several threads once more, built with ThreadSanitizer: the
# overlapped conversion, the batch's workers, the long commands beside the window and the
# keys pressed while they run. A data race or a lock-order inversion in the program stops the
# test with the report and fails it. tests/tsan.supp lists the reports hidden inside Qt, glib
# and fontconfig, with the reason for each.
echo "== $top/build-tsan"
threaded='^(OverlappedConversion\.|LongCommandsTest\.|ConvertOptions\.(Batch|AnInterrupt|ProgressLine)|ConvertOutputSafety\.ForceReplacesWithWhatTheBatchMakes|work_beside_window$)'
cmake -S "$top" -B "$top/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARUNE_TSAN=ON >/dev/null
cmake --build "$top/build-tsan" --target core_tests app_tests window_tests tessarune-cli
# die_after_fork=0: the window tests run xdotool through QProcess, and ThreadSanitizer would
# stop a forked child of a threaded program that starts a thread before it runs xdotool.
(cd "$top/build-tsan" &&
    TSAN_OPTIONS="halt_on_error=1 exitcode=66 die_after_fork=0 suppressions=$top/tests/tsan.supp" \
        ctest --output-on-failure --timeout 900 -R "$threaded") || status=1

# Every reader fuzzed for a bounded time from fixed seeds (printed, so a failure can be
# replayed); a crash, hang, unbounded allocation or broken rule fails the command
# (scripts/fuzz.sh SECONDS runs each target longer, from random seeds).
echo "== fuzz"
"$top/scripts/fuzz.sh" 10 --fixed-seeds || status=1

if [ "$status" -ne 0 ]; then
    echo "Some tests failed."
fi
exit "$status"
