#!/usr/bin/env bash
# Installs what is missing, builds Pelmora (and Vaskel) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_TESTS=OFF -DPELMORA_BENCH=OFF >/dev/null
cmake --build build-app
exec build-app/Pelmora/Pelmora "$@"
