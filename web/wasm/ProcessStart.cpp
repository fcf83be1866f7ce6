// What a process of the converters finds when it starts on a usual system, set before main in every
// module: emscripten's C library starts with the file mode mask 0777, which would give every file
// the programs create (they give new files the permissions that the mask leaves) no permissions at
// all; a login shell's mask is 022.
#include <sys/stat.h>

namespace {

[[maybe_unused]] const bool usualMask = [] {
    umask(022);
    return true;
}();

} // namespace
