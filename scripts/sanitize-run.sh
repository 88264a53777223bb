#!/usr/bin/env bash
# ctest runs each sanitizer-built test program through this (see
# sanitize.sh). The keeper sanitize.sh builds beside the test programs
# keeps SANE's test backend loaded (sanitize-keep-sane.c); a preloaded
# library needs the sanitizer's runtime before it. The test program drops
# the preload for the tools it starts (tests/common/TestMain.cpp).
keeper="$(dirname "$1")/sanitize-keep-sane.so"
if [[ -f "$keeper" ]]; then
  export LD_PRELOAD="$(${CXX:-g++} -print-file-name=libasan.so) $keeper${LD_PRELOAD:+ $LD_PRELOAD}"
fi
exec "$@"
