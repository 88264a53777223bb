#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
export QT_QPA_PLATFORM=offscreen
# Tests run inside a private session bus (the credential store needs one).
cd build
jobs=$(nproc)
if command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- ctest --output-on-failure -j "$jobs"
fi
exec ctest --output-on-failure -j "$jobs"
