// tandrel: converts a MIDI file into a GUIDO file through the plimsor library.
#include "plimsor/plimsor.h"

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    // With the GUIDO text on standard output ("-"), the version line goes to standard error, so that
    // standard output carries the GUIDO text alone.
    std::FILE* const versionStream = argc == 4 && std::strcmp(argv[3], "-") == 0 ? stderr : stdout;
    std::fprintf(versionStream, "tandrel (id:%d)\n", plimsorVerInt());
    std::fprintf(versionStream, "\n");
    // The version line comes first even if the library writes to the terminal too.
    std::fflush(versionStream);
    if (argc != 4) {
        std::fputs("usage: tandrel <ini file> <input file> <output file>\n", stderr);
        return 1;
    }
    return plimsor(argv[1], argv[2], argv[3]) != 0 ? 0 : 1;
}
