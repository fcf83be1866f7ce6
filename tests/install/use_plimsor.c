/* Converts a one-note MIDI file through the installed plimsor library: use_plimsor FOLDER writes
   FOLDER/note.mid and converts it into FOLDER/note.gmn. */
#include <plimsor/plimsor.h>

#include <stdio.h>

/* Format 0, one track, 96 ticks per quarter note: C4 for a quarter note. */
static const unsigned char midi[] = {
    /* header */
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
    /* track of 12 bytes: note-on C4, note-off 96 ticks later, end of track */
    'M', 'T', 'r', 'k', 0, 0, 0, 12, 0x00, 0x90, 60, 64, 0x60, 0x80, 60, 64, 0x00, 0xFF, 0x2F, 0x00};

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: use_plimsor FOLDER\n", stderr);
        return 2;
    }
    char input[4096];
    char output[4096];
    char settings[4096];
    snprintf(input, sizeof input, "%s/note.mid", argv[1]);
    snprintf(output, sizeof output, "%s/note.gmn", argv[1]);
    snprintf(settings, sizeof settings, "%s/none.ini", argv[1]);
    FILE* file = fopen(input, "wb");
    if (file == NULL || fwrite(midi, 1, sizeof midi, file) != sizeof midi || fclose(file) != 0) {
        fprintf(stderr, "use_plimsor: cannot write %s\n", input);
        return 1;
    }
    if (plimsorVerInt() < 100) {
        fprintf(stderr, "use_plimsor: version %d\n", plimsorVerInt());
        return 1;
    }
    if (plimsor(settings, input, output) == 0) {
        fputs("use_plimsor: plimsor failed\n", stderr);
        return 1;
    }
    return 0;
}
