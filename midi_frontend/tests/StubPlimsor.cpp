// A stand-in for the conversion library with the same two functions: it says how it was called on
// standard output and returns the result it was built with.
#include "plimsor/plimsor.h"

#include <cstdio>

extern "C" PLIMSOR_API int plimsor(const char* ini, const char* input, const char* output) {
    std::printf("stub plimsor(%s, %s, %s)\n", ini, input, output);
    return TANDREL_TEST_STUB_RESULT;
}

extern "C" PLIMSOR_API int plimsorVerInt(void) {
    return TANDREL_TEST_STUB_VERSION;
}
