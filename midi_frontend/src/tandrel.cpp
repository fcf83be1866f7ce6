// tandrel: converts a MIDI file into a GUIDO file through the plimsor library.
#include "plimsor/plimsor.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    std::printf("tandrel (id:%d)\n", plimsorVerInt());
    std::printf("\n");
    // The version line comes first even if the library writes to the terminal too.
    std::fflush(stdout);
    if (argc != 4) {
        std::fputs("usage: tandrel <ini file> <input file> <output file>\n", stderr);
        return 1;
    }
    return plimsor(argv[1], argv[2], argv[3]) != 0 ? 0 : 1;
}
