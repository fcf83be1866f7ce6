// What a process of the converters finds when it starts on Linux, set before main in every module:
// - the file mode mask 022 of a login shell: emscripten's C library starts with 0777, which would
//   give every file the programs create (they give new files the permissions that the mask leaves)
//   no permissions at all;
// - /proc/self/fd/N opens the file that descriptor N holds, also when its name has been removed (the
//   programs hand their temporary files on by these names): emscripten's entries are links to the
//   name the file was opened by, which then leads nowhere;
// - dup2 gives the target descriptor the file the source descriptor holds: emscripten's reopens the
//   file by the name it was opened by, which for a file whose name has been removed creates a new,
//   empty file there (the converter's log, written through standard output, was lost).
#include <emscripten.h>
#include <sys/stat.h>

#include <cerrno>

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

// The target's file is closed first, as dup2 does; the new descriptor has the source's file and
// flags. A negative result is an errno value.
EM_JS(int, duplicateDescriptor, (int source, int target), {
    const stream = FS.getStream(source);
    if (!stream) {
        return -8; // EBADF
    }
    if (source == target) {
        return target;
    }
    const replaced = FS.getStream(target);
    if (replaced) {
        FS.close(replaced);
    }
    return FS.open(stream.node, stream.flags, 0, target, target).fd;
});

} // namespace

extern "C" int dup2(int source, int target) {
    const int result = duplicateDescriptor(source, target);
    if (result < 0) {
        errno = -result;
        return -1;
    }
    return result;
}
