#!/usr/bin/env bash
# ctest runs each sanitizer-built test program through this (see
# sanitize.sh). SANE unloads its test backend after a scan, and a leak
# report cannot name a library that is gone: the backend stays loaded for
# the program's life (the sanitizer's runtime must come first). The test
# program drops the preload for the tools it starts (tests/common/TestMain.cpp).
sane_test=$(ls /usr/lib/*/sane/libsane-test.so.1 2>/dev/null | head -1)
if [[ -n "$sane_test" ]]; then
  export LD_PRELOAD="$(${CXX:-g++} -print-file-name=libasan.so) $sane_test${LD_PRELOAD:+ $LD_PRELOAD}"
fi
exec "$@"
