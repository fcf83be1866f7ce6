// A web page starts no programs. emscripten's C library has posix_spawn, which always fails, but not
// posix_spawnp; this one fails the same way, so that a program asked to run another one (vostrel's
// batch report runs gmn2svg) reports that it could not, with the system's reason.
#include <cerrno>
#include <spawn.h>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}
