/* Converts a MuseData file through the installed vostrel library: use_vostrel INPUT OUTPUT LOG. */
#include <vostrel/vostrel.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        fputs("usage: use_vostrel INPUT OUTPUT LOG\n", stderr);
        return 2;
    }
    char output[4096];
    snprintf(output, sizeof output, "o%s", argv[2]);
    char* const arguments[] = {"use_vostrel", output, argv[1]};
    const int result = vostrun(3, arguments, argv[3]);
    if (result != 0) {
        fprintf(stderr, "use_vostrel: vostrun gave %d\n", result);
        return 1;
    }
    return 0;
}
