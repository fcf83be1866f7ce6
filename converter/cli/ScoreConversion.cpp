/*
 * Drives the conversion from input files to one score. All inputs are checked and read first, then
 * split into parts, and each part passes through temporary files and its own library call. The
 * resulting documents stay in memory until every part has succeeded; only then are they joined and
 * written, so a failure returns before the score is touched.
 */
#include "ScoreConversion.h"

#include "ConversionLog.h"
#include "FileAccess.h"
#include "FileReplacement.h"
#include "LibraryCall.h"
#include "MultiPartFile.h"
#include "ScoreAssembly.h"
#include "TemporaryFile.h"

#include <utility>

namespace fs = std::filesystem;

ScoreConversion::ScoreConversion(std::vector<std::string> converterOptions, std::string& log)
    : converterOptions_(std::move(converterOptions)), log_(log) {}

std::string ScoreConversion::run(const std::vector<std::string>& inputs, const fs::path& scorePath) {
    std::vector<std::string> texts;
    for (const std::string& input : inputs) {
        std::error_code error;
        if (!fs::is_regular_file(input, error))
            return "cannot read " + input + " (no such file)";
        if (sameFile(input, scorePath.string()))
            return "the score " + scorePath.string() + " is the input file " + input;
        // The parts are views into these strings, so texts must be filled before splitting begins
        // and stay unchanged until the score is assembled.
        texts.push_back(readWholeFile(fs::path(input)));
    }
    std::vector<ConvertedPart> parts;
    for (std::size_t file = 0; file < inputs.size(); ++file) {
        for (std::string_view text : splitMultiPartFile(texts[file])) {
            // Numbering runs on across the inputs: after a first file with 2 parts, the next file
            // starts with part 3.
            const std::string label = partLabel(parts.size() + 1, text) + " of " + inputs[file];
            const std::string held = scorePath.string() + ".p" + std::to_string(parts.size() + 1);
            const TemporaryFile input(held + ".msd");
            const TemporaryFile output(held + ".gmn");
            const TemporaryFile log(systemTemporaryPrefix("log"));
            if (input.path().empty() || output.path().empty() || log.path().empty() ||
                !writeWholeFile(input.path(), std::string(text)))
                return label + ": cannot create " + held + ".msd.XXXXXX, " + held + ".gmn.XXXXXX or a log";
            const bool ok = convertWithLibrary(converterOptions_, output.path(), input.path(), log.path());
            const int firstLine = firstLineOf(texts[file], text);
            const std::string logText =
                renameInLog(readWholeFile(fs::path(log.path())), "reading file: ", input.path(),
                            label + " from line " + std::to_string(firstLine));
            // The log is appended before the result is tested, so a failed part's log is kept as
            // well.
            log_ += "--- " + label + "\n" + logText;
            if (!ok)
                return label + " failed: " + lastErrorIn(logText, inputs[file], firstLine - 1);
            parts.push_back({text, readWholeFile(fs::path(output.path()))});
        }
    }
    if (parts.empty())
        return "the inputs hold no MuseData part";
    return replaceFile(scorePath, assembleScore(parts));
}
