// What a process of the converters finds when it starts on Linux, set before main in every module:
// - the file mode mask 022 of a login shell: emscripten's C library starts with 0777, which would
//   give every file the programs create (they give new files the permissions that the mask leaves)
//   no permissions at all;
// - /proc/self/fd/N opens the file that descriptor N holds, also when its name has been removed (the
//   programs hand their temporary files on by these names): emscripten's entries are links to the
//   name the file was opened by, which then leads nowhere.
#include <emscripten.h>
#include <sys/stat.h>

namespace {

[[maybe_unused]] const bool linuxProcess = [] {
    umask(022);
    EM_ASM({
        const descriptors = FS.lookupPath('/proc/self/fd').node;
        descriptors.node_ops.lookup = function(parent, name) {
            const stream = FS.getStream(Number(name));
            if (!stream) {
                throw new FS.ErrnoError(8); // EBADF
            }
            return stream.node;
        };
    });
    return true;
}();

} // namespace
