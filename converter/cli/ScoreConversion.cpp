#include "ScoreConversion.h"

#include "FileReplacement.h"
#include "LibraryCall.h"
#include "MultiPartFile.h"
#include "ScoreAssembly.h"
#include "TemporaryFile.h"
#include "TemporaryLog.h"

#include <utility>

namespace fs = std::filesystem;

ScoreConversion::ScoreConversion(std::vector<std::string> converterOptions, std::FILE* log)
    : converterOptions_(std::move(converterOptions)), log_(log) {}

std::string ScoreConversion::run(const std::vector<std::string>& inputs, const fs::path& scorePath) {
    std::vector<std::string> texts;
    for (const std::string& input : inputs) {
        std::error_code error;
        if (!fs::is_regular_file(input, error))
            return "cannot read " + input + " (no such file)";
        texts.push_back(readWholeFile(input));
    }
    std::vector<ConvertedPart> parts;
    for (std::size_t file = 0; file < inputs.size(); ++file) {
        for (std::string_view text : splitMultiPartFile(texts[file])) {
            const std::string label = partLabel(parts.size() + 1, text) + " of " + inputs[file];
            const std::string held = scorePath.string() + ".p" + std::to_string(parts.size() + 1);
            const TemporaryFile input(held + ".msd.tmp", text);
            // Created empty first, so that a file of the user's of that name is never written over.
            const TemporaryFile output(held + ".gmn.tmp", "");
            const TemporaryLog log;
            if (!input.isCreated() || !output.isCreated() || log.path().empty())
                return label + ": cannot create " + held + ".msd.tmp, " + held + ".gmn.tmp or a log";
            const bool ok = convertWithLibrary(converterOptions_, output.path(), input.path(), log.path());
            std::fprintf(log_, "--- %s\n", label.c_str());
            log.copyTo(log_);
            if (!ok)
                return label + " failed: " + problemInLog(log.path());
            parts.push_back({text, readWholeFile(output.path())});
        }
    }
    if (parts.empty())
        return "the inputs hold no MuseData part";
    return replaceFile(scorePath, assembleScore(parts));
}
