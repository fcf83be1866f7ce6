#include "RunConversion.h"

#include "Converter.h"
#include "FileHandle.h"
#include "Messages.h"
#include "Options.h"

#include <cstdio>

namespace vostrel {

namespace {

const char kDefaultOutputPath[] = "a.out.gmn";

// Opens the output file named by the options, or "a.out.gmn", and prints its name after opening it.
// A file that cannot be opened is reported; the result is then empty.
FileHandle openOutputFile() {
    const char* path = options.hasOutputPath ? options.outputPath.c_str() : kDefaultOutputPath;
    FileHandle output(std::fopen(path, "wt"));
    if (options.hasOutputPath)
        std::printf("%s\n", path);
    else
        std::printf("%s", kDefaultOutputPath);
    if (!output)
        report(MessageId::CannotOpenOutputFile);
    return output;
}

} // namespace

int runConversion(int argc, char* const argv[]) {
    Converter converter;
    installSeverities();

    // The options hold this call's arguments over the values earlier calls left.
    if (parseOptions(argc, argv) != 0)
        return -1;

    std::printf("reading file: %s\n", options.inputPath.c_str());
    // The main list holds one record per record line of the file, in file order.
    if (converter.readFile(options.inputPath.c_str()) != 0)
        return -1;

    // Every record has its start time, back and irest records are gone, chords are linked and
    // marked, and the main list is in time order.
    if (converter.computeTimesAndChords() != 0)
        return -1;

    // "splittig" is the defined log text; keep it as it is.
    std::printf("splittig subtracks:\n");
    // The subtrack table holds, track by track, lists in which no two notes or chords overlap; each
    // also holds every record that is not a note.
    if (converter.splitTracks() != 0)
        return -1;

    std::printf("converting subtracks\n");
    // Every note knows its tie and slur ids, its place in grace and cue groups and its beam change.
    if (converter.convertSubtracks() != 0)
        return -1;

    std::printf("generating gmn-file ");
    FileHandle output = openOutputFile();
    if (!output)
        return -1;
    // The output holds every subtrack as one GUIDO sequence; after a failure, the text written so far.
    const int result = converter.writeDocument(output.get());
    // A full disk or a file size limit shows as the stream's error flag, which every failed write
    // sets, or as a failed close, which writes what was still buffered.
    const bool writeFailed = std::ferror(output.get()) != 0;
    if (std::fclose(output.release()) != 0 || writeFailed) {
        report(MessageId::CannotWriteOutputFile);
        return -1;
    }
    return result;
}

} // namespace vostrel
