#include "RunConversion.h"

#include "ConversionPasses.h"
#include "Converter.h"
#include "DocumentWriter.h"
#include "FileHandle.h"
#include "GmnWriter.h"
#include "Messages.h"
#include "MuseDataReader.h"
#include "Options.h"
#include "TimePass.h"
#include "TrackSplitter.h"

#include <cstdio>

namespace vostrel {

namespace {

const char defaultOutputPath[] = "a.out.gmn";

// Opens the output file named by the options, or "a.out.gmn", and prints its name after opening it.
// A file that cannot be opened is reported; the result is then empty.
FileHandle openOutputFile() {
    const char* path = options.hasOutputPath ? options.outputPath.c_str() : defaultOutputPath;
    FileHandle output(std::fopen(path, "wt"));
    if (options.hasOutputPath)
        std::printf("%s\n", path);
    else
        std::printf("%s", defaultOutputPath);
    if (!output)
        report(MessageId::cannotOpenOutputFile);
    return output;
}

} // namespace

int runConversion(int argc, char* const argv[]) {
    Converter converter;

    // After this, the options hold this call's arguments over the values earlier calls left.
    if (parseOptions(argc, argv) != 0)
        return -1;

    std::printf("reading file: %s\n", options.inputPath.c_str());
    EditionMarks* editionMarks = options.editionMarks ? &converter.editionMarks : nullptr;
    MuseDataReader reader(converter.recordArena, converter.records, converter.headerInfo,
                          beamsFromCodes(options.beamMode), editionMarks);
    // After this, the main list holds one record per record line of the file, in file order.
    if (reader.readFile(options.inputPath.c_str()) != 0)
        return -1;

    // After this, every record has its start time, chords are marked and the list is in time order.
    computeTimesAndChords(converter.records);

    // "splittig" is the defined log text; keep it as it is.
    std::printf("splittig subtracks:\n");
    // After this, the subtracks hold each track's voices, notes never overlapping, and every other record.
    splitTracks(converter.records, converter.subtracks);

    std::printf("converting subtracks\n");
    // After this, every note knows its tie and slur ids, its grace and cue groups and its beams.
    convertSubtracks(converter.subtracks);

    std::printf("generating gmn-file ");
    FileHandle output = openOutputFile();
    if (!output)
        return -1;
    GmnWriter writer(output.get(), writerSettingsOf(options));
    converter.writeContext.editionMarks = editionMarks;
    // After this, the output holds every subtrack as a GUIDO sequence, or the text written up to a fault.
    const int result = writeDocument(converter.subtracks, writer, converter.writeContext);
    // A full disk or a file size limit shows as the stream's error flag, which every failed write
    // sets, or as a failed close, which writes what was still buffered.
    const bool writeFailed = std::ferror(output.get()) != 0;
    if (std::fclose(output.release()) != 0 || writeFailed) {
        report(MessageId::cannotWriteOutputFile);
        return -1;
    }
    return result;
}

} // namespace vostrel
