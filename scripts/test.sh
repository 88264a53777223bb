#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Warnings fail the test build (and so CI); the run build keeps them non-fatal.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_WERROR=ON >/dev/null
cmake --build build
export QT_QPA_PLATFORM=offscreen
# Tests run inside a private session bus (the credential store needs one).
cd build
# Most tests spend their time waiting (real-time playback, local servers,
# timers), so three per core finish sooner than one per core: on two cores
# the suite took 77 s with 2 at a time, 46 s with 6.
jobs=$(( $(nproc) * 3 ))
(( jobs > 16 )) && jobs=16
# --no-tests=error: a build that found no tests must not pass.
ctest_args=(--output-on-failure --no-tests=error -j "$jobs")
if command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- ctest "${ctest_args[@]}"
fi
exec ctest "${ctest_args[@]}"
