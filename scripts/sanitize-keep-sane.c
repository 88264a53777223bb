/* Loaded into each sanitizer-built test program by sanitize-run.sh. SANE
 * unloads its test backend after a scan, and a leak report cannot name a
 * library that is gone: this keeps the backend loaded for the program's
 * life. It is opened locally, so the program still reaches the backend
 * only through SANE's dll layer, which names its devices "test:0"; the
 * backend itself, preloaded, would stand in for that layer and name them
 * "0". */
#include <dlfcn.h>

__attribute__((constructor)) static void keep_sane_test_backend(void) {
  dlopen(SANE_TEST_BACKEND, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}
