/*
 * Takes the files of a batch one after another and turns each into one GUIDO file, or into one per
 * part plus a joined score. convertFile chooses the way: a file with fewer than two parts goes
 * straight to convert, any other through convertPart for each part and then writeScore. Each
 * conversion or score ends in exactly one call of record, which feeds the page and the progress
 * display. The set of names already taken lasts for the whole run and keeps one input's outputs
 * from replacing another's.
 */
#include "BatchConversion.h"

#include "Conversion.h"
#include "ConversionLog.h"
#include "FileAccess.h"
#include "FileReplacement.h"
#include "MultiPartFile.h"
#include "ScoreAssembly.h"
#include "TemporaryFile.h"

#include <chrono>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The name of part `number` (counted from 1), numbered like the published single-part files.
fs::path partName(const fs::path& name, std::size_t number) {
    // Sixteen bytes hold "-p", the longest int and the final null. Part 3 gives "-p03" and part
    // 120 gives "-p120", since %02d sets only a minimum width.
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-p%02d", static_cast<int>(number));
    fs::path part = name;
    part += suffix;
    return part;
}

// The extension is appended, not replaced, so a dot in the name survives: "op.1" becomes
// "op.1.gmn", where replace_extension would give "op.gmn".
fs::path withExtension(const fs::path& outputDirectory, const fs::path& name, const char* extension) {
    return outputDirectory / (name.string() + extension);
}

} // namespace

BatchConversion::BatchConversion(fs::path outputDirectory, std::vector<std::string> converterOptions,
                                 std::FILE* report, BatchReport* page)
    : outputDirectory_(std::move(outputDirectory)), converterOptions_(std::move(converterOptions)),
      progress_(report), page_(page) {}

// A failed file does not stop the loop; the failures that the progress display has counted decide
// the return value at the end.
int BatchConversion::run(const std::vector<BatchFile>& files) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < files.size(); ++i) {
        progress_.startFile(static_cast<int>(i + 1), static_cast<int>(files.size()), files[i].path.string());
        convertFile(files[i]);
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    progress_.finish(seconds.count());
    return progress_.failureCount() == 0 ? 0 : 1;
}

void BatchConversion::convertFile(const BatchFile& file) {
    // The parts are string views, so this text must stay alive and unchanged until the score has
    // been assembled.
    const std::string text = readWholeFile(file.path);
    const std::vector<std::string_view> parts = splitMultiPartFile(text);
    if (parts.size() < 2) {
        // Converted from the file itself, unchanged; a file that cannot be read is left to the
        // library, whose log then says so.
        ConversionRequest request;
        request.source = file.path.string();
        request.input = request.source;
        request.inputName = request.source;
        convert(request, file.outputName, request.source);
        return;
    }
    std::vector<ConvertedPart> converted;
    std::string failure;
    std::string partList;
    // The loop goes on after a failed part, so the other parts still get their GUIDO files and the
    // score's log lists them all.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string label = partLabel(i + 1, parts[i]);
        // The same name that convertPart works out for itself; the two must agree, because the
        // part's result is read back from this path.
        const fs::path gmn = partName(file.outputName, i + 1);
        const bool ok = convertPart(file, text, parts[i], i + 1);
        if (ok)
            converted.push_back({parts[i], readWholeFile(withExtension(outputDirectory_, gmn, ".gmn"))});
        else if (failure.empty())
            failure = label + " failed";
        partList += label + ": " + gmn.filename().string() + ".gmn" + (ok ? "" : " failed") + "\n";
    }
    // Only a complete set of parts is assembled. After a failure the score is empty and
    // writeScore, given the reason, writes just the log.
    writeScore(file, parts.size(), failure.empty() ? assembleScore(converted) : std::string(), partList,
               failure);
}

bool BatchConversion::convertPart(const BatchFile& file, std::string_view text, std::string_view part,
                                  std::size_t number) {
    const fs::path outputName = partName(file.outputName, number);
    const std::string source = file.path.string() + ", " + partLabel(number, part);
    // In the system's folder for temporary files: nothing of a killed run is left in the output folder.
    const TemporaryFile input(systemTemporaryPrefix(outputName.filename().string() + ".msd"));
    // An empty path means that no temporary file could be made, and the object holds the reason;
    // otherwise the write itself failed and the system's last error is reported.
    if (input.path().empty() || !writeWholeFile(input.path(), std::string(part))) {
        record(false, source, withExtension(outputDirectory_, outputName, ".gmn"),
               source + ": cannot write a temporary file: " +
                   (input.path().empty() ? input.problem() : lastErrorText()),
               {});
        return false;
    }
    ConversionRequest request;
    // The request still names the user's file as its source, although the library reads the
    // temporary copy of the part.
    request.source = file.path.string();
    request.input = input.path();
    request.lineOffset = firstLineOf(text, part) - 1;
    request.inputName = source + " from line " + std::to_string(request.lineOffset + 1);
    // Set for parts only; a file converted whole keeps the request's default.
    request.requireMusic = false;
    return convert(request, outputName, source);
}

bool BatchConversion::convert(ConversionRequest& request, const fs::path& outputName,
                              const std::string& source) {
    const fs::path gmn = withExtension(outputDirectory_, outputName, ".gmn");
    // The name is claimed before anything is created or written, so a refused input leaves the
    // earlier input's files untouched.
    if (!claimName(outputName, source, gmn))
        return false;
    // The output name may hold subfolders, such as "sub/name". The error code is tested, not the
    // return value, which is false also when the folder is already there.
    std::error_code error;
    fs::create_directories(gmn.parent_path(), error);
    if (error) {
        record(false, source, gmn,
               request.source + ": cannot create the folder " + gmn.parent_path().string() + ": " +
                   error.message(),
               {});
        return false;
    }
    request.converterOptions = converterOptions_;
    request.output = gmn.string();
    request.log = withExtension(outputDirectory_, outputName, ".log").string();
    const ConversionResult result = convertSafely(request);
    record(result.ok, source, gmn, result.problem, result.log);
    return result.ok;
}

// The problem is passed by value because it is carried through the steps: a failed part, an output
// that is the input, or a failed write. The first one found skips the later ones.
void BatchConversion::writeScore(const BatchFile& file, std::size_t partCount, const std::string& score,
                                 const std::string& partList, std::string problem) {
    const fs::path gmn = withExtension(outputDirectory_, file.outputName, ".gmn");
    const std::string source = file.path.string() + ", score of " + std::to_string(partCount) + " parts";
    if (!claimName(file.outputName, source, gmn))
        return;
    // Has to come before the write: an input that is itself the GUIDO path in the output folder
    // would be replaced by its own score.
    if (problem.empty() && sameFile(file.path.string(), gmn.string()))
        problem = "the output file " + gmn.string() + " is the input file";
    if (problem.empty())
        problem = replaceFile(gmn, score);
    const std::string outcome =
        problem.empty() ? "score written: " + gmn.filename().string() : "ERROR:score not written: " + problem;
    // The log is written whether or not the score was, so the outcome of each part can be read
    // there.
    const std::string log = "score of " + file.path.string() + "\n" + partList + outcome + "\n";
    const std::string logProblem = replaceFile(withExtension(outputDirectory_, file.outputName, ".log"), log);
    // A log that cannot be written counts as a failure even when the score was written. The
    // problem text is built on success too, but neither the page nor the progress display shows it
    // then.
    record(problem.empty() && logProblem.empty(), source, gmn,
           problem.empty() ? file.path.string() + ": " + logProblem
                           : file.path.string() + ": score not written: " + problem,
           log);
}

bool BatchConversion::claimName(const fs::path& outputName, const std::string& source, const fs::path& gmn) {
    if (usedNames_.insert(outputName).second)
        return true;
    record(false, source, gmn, source + ": an earlier input of this run has the same output name", {});
    return false;
}

void BatchConversion::record(bool ok, const std::string& source, const fs::path& gmn,
                             const std::string& problem, const std::string& log) {
    if (page_ != nullptr)
        page_->add({source, gmn, fs::path(gmn).replace_extension(".log"), ok, problem});
    // Warnings are counted for failed conversions as well, from whatever log text came with the
    // result.
    if (ok)
        progress_.converted(gmn.string(), warningsIn(log));
    else
        progress_.failed(gmn.string(), problem, warningsIn(log));
}
