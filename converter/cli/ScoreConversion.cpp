#include "ScoreConversion.h"

#include "FileReplacement.h"
#include "LibraryCall.h"
#include "MultiPartFile.h"
#include "ScoreAssembly.h"
#include "TemporaryFile.h"
#include "TemporaryLog.h"

#include <memory>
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
    // Created empty first, so that a file of the user's of that name is never written over; every
    // part's conversion writes it anew.
    const TemporaryFile output(scorePath.string() + ".part.gmn.tmp", "");
    const TemporaryLog log;
    if (!output.isCreated() || log.path().empty())
        return "cannot create " + output.path() + " or a temporary log";
    std::vector<ConvertedPart> parts;
    for (std::size_t file = 0; file < inputs.size(); ++file) {
        const std::vector<std::string_view> fileParts = splitMultiPartFile(texts[file]);
        for (std::string_view text : fileParts) {
            const std::string label = partLabel(parts.size() + 1, text) + " of " + inputs[file];
            // A file of one part is read as it is, like a single conversion; a part of a multi-part file
            // is held on its own.
            std::unique_ptr<TemporaryFile> held;
            if (fileParts.size() > 1) {
                held = std::make_unique<TemporaryFile>(
                    scorePath.string() + ".p" + std::to_string(parts.size() + 1) + ".msd.tmp", text);
                if (!held->isCreated())
                    return label + ": cannot create " + held->path();
            }
            const bool ok = convertWithLibrary(converterOptions_, output.path(),
                                               held ? held->path() : inputs[file], log.path());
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
