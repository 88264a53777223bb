#!/usr/bin/env bash
# Builds Pelmora and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in a folder of their own and runs the tests
# under them: the sweep of every window and command, and every other test.
# Not part of CI (a second full build would take most of its time): run it
# after a change to any window.
#
#   scripts/sanitize.sh [build folder]   default build-asan
#   JOBS=n       compile jobs (default 3: others build on this machine too)
#   TESTS=regex  only the tests ctest -R selects (default: all)
#   CTEST_JOBS=n tests at a time (default 6)
#   TARGETS='test_shell ...' builds only these (with TESTS, a quicker round)
#   PELMORA_TEST_TIME_SCALE=n  the tests' time bounds grow n-fold (default 4)
#
# Prints one line at the end: tests run, failed, sanitizer reports; exits 0
# only when all three are clean.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dir=${1:-build-asan}
jobs=${JOBS:-3}
# GCC 12 cannot test a member function pointer against null in a constant
# expression under the null checks (the handler check of MemberSlot.h);
# AddressSanitizer reports a null dereference as it happens all the same.
flags="-fsanitize=address,undefined -fno-sanitize=null,nonnull-attribute,returns-nonnull-attribute -fno-omit-frame-pointer"

# Test discovery runs the test programs at build time: no leak report there.
export ASAN_OPTIONS=detect_leaks=0
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_TEST_TIMEOUT=900 \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/sanitize-run.sh" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null || exit 2
# TARGETS="test_shell ..." builds only those (default: everything).
cmake --build "$dir" -j "$jobs" ${TARGETS:+--target $TARGETS} || exit 2
# SANE's test backend kept loaded for the leak reports (sanitize-run.sh).
sane_test=$(ls /usr/lib/*/sane/libsane-test.so.1 2>/dev/null | head -1)
if [[ -n "$sane_test" ]]; then
  ${CC:-gcc} -shared -fPIC -O1 -DSANE_TEST_BACKEND="\"$sane_test\"" -o "$dir/tests/sanitize-keep-sane.so" \
    scripts/sanitize-keep-sane.c -ldl || exit 2
fi

# Every report stops its test, so ctest shows it and counts the failure.
# Whole stacks for allocations, so the leak suppressions can name the
# library a leak lies in.
# Qt WebEngine's Chromium frees some of its own objects with a sized
# delete of another type's size, inside the library on its first page; the
# sanitizer cannot pass over this check for one library only, so it is off.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0:check_initialization_order=1:fast_unwind_on_malloc=0:new_delete_type_mismatch=0"
# The programs the tests start on an X screen (Pelmora itself, the player
# test again) draw with Mesa's software OpenGL, which registers the frames
# of the code it compiles: unwinding whole stacks on every allocation then
# deadlocks inside libgcc's frame lookup (it allocates under its own lock),
# and what the unloaded drivers leak cannot be named. Those programs unwind
# the quick way and skip the leak check (tests/common/TestMain.cpp); every
# test program keeps both.
export PELMORA_CHILD_ASAN_OPTIONS="${ASAN_OPTIONS/fast_unwind_on_malloc=0/fast_unwind_on_malloc=1}"
PELMORA_CHILD_ASAN_OPTIONS="${PELMORA_CHILD_ASAN_OPTIONS/detect_leaks=1/detect_leaks=0}"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/sanitize-undefined.supp"
export QT_QPA_PLATFORM=offscreen

# Instrumented code runs a few times slower: the tests' bounds on waiting
# (the sweep's on a blocked event loop too) grow by this factor.
export PELMORA_TEST_TIME_SCALE=${PELMORA_TEST_TIME_SCALE:-4}

log="$dir/sanitize.log"
args=(--test-dir "$dir" --output-on-failure -j "${CTEST_JOBS:-6}")
[[ -n "${TESTS:-}" ]] && args+=(-R "$TESTS")
if command -v dbus-run-session >/dev/null; then
  dbus-run-session -- ctest "${args[@]}" >"$log" 2>&1
else
  ctest "${args[@]}" >"$log" 2>&1
fi

summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
run=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
failed=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
reports=$(grep -cE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log")
grep -E '(Failed|Exception|Timeout|\*\*\*)' "$log" | grep -E '^ *[0-9]+/[0-9]+ Test' || true
echo "sanitize: ${run:-0} tests run, ${failed:-?} failed, ${reports} sanitizer reports (log: $log)"
[[ -n "$summary" && "$failed" == 0 && "$reports" == 0 ]]
