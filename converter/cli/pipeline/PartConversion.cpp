#include "PartConversion.h"

#include "ConversionLog.h"
#include "GuidoContents.h"
#include "LibraryCall.h"
#include "MuseDataHeader.h"
#include "files/FileAccess.h"
#include "files/FileIdentity.h"
#include "files/OutputTarget.h"
#include "files/TemporaryFile.h"

#include <memory>
#include <optional>
#include <utility>

namespace vostrel::cli {

namespace {

// Why the targets cannot be written without destroying another file.
Status overwriteProblem(const Part& part, const OutputTarget* output, const OutputTarget* log) {
    const FileIdentity* outputFile = output != nullptr ? output->identity() : nullptr;
    const FileIdentity* logFile = log != nullptr ? log->identity() : nullptr;
    if (outputFile == nullptr && logFile == nullptr)
        return {};
    // The input is looked at only when a target might be it: a target that does not exist yet, as in
    // a fresh batch, has another name.
    std::optional<FileIdentity> source;
    const auto isInput = [&](const FileIdentity* target) {
        if (target == nullptr || part.path == standardStreamName || !target->mightBe(part.path))
            return false;
        if (!source)
            source.emplace(part.path);
        return *source == *target;
    };
    if (isInput(outputFile))
        return Status::failure("the output file " + output->path() +
                               " is the input file; nothing was written");
    if (isInput(logFile))
        return Status::failure("the log file " + log->path() + " is the input file; nothing was written");
    if (outputFile != nullptr && logFile != nullptr && *outputFile == *logFile)
        return Status::failure("the log file " + log->path() + " is the output file; nothing was written");
    return {};
}

// The library's message for an input file it cannot open, which gives no reason.
constexpr char cannotOpenInput[] = "couldn't open input file";

// Whether the file opens for reading; errno says why not.
bool canOpen(const std::string& path) {
    std::FILE* file = openFile(path, "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

// A part cut from a multi-part file is one; a file converted as it is must end its music like a
// MuseData part (an empty file, a binary file or a text whose comments swallow its music does not).
// A file the program has read is not read again.
bool isMuseDataPart(const Part& part) {
    if (!part.whole)
        return true;
    if (part.textRead || !part.readByLibrary)
        return endsLikeMuseData(part.text);
    std::string text;
    return readWholeFile(part.path, text) && endsLikeMuseData(text);
}

PartResult failure(PartResult result, const Problem& problem) {
    result.status = PartStatus::failed;
    result.problem = problem;
    return result;
}

// The one place where a part's outcome is decided: failed with the log's last error when the
// library failed; no music when its GUIDO text holds no note, rest or bar line, which fails a part
// that must hold some and a file that is no MuseData part; converted otherwise.
PartResult classify(const Part& part, const PartSetup& setup, LibraryResult library,
                    const TemporaryFile& guido, PartResult result) {
    if (library != LibraryResult::converted) {
        std::optional<Problem> error = lastErrorIn(result.log, part.source, part.lineOffset);
        if (!error)
            error =
                Problem{part.source, 0, 0,
                        library == LibraryResult::outOfMemory ? "out of memory" : "the conversion failed"};
        else if (part.readByLibrary && error->reason == cannotOpenInput && !canOpen(part.path))
            error->reason += ": " + lastErrorText();
        return failure(std::move(result), *error);
    }
    if (!guido.read(result.guido))
        return failure(std::move(result),
                       Problem{part.source, 0, 0, "cannot read the GUIDO text back: " + lastErrorText()});
    if (containsMusic(result.guido))
        result.status = PartStatus::converted;
    else if (setup.musicRequired || !isMuseDataPart(part))
        return failure(std::move(result), Problem{part.source, 0, 0, noMusicFound});
    else
        result.status = PartStatus::noMusic;
    return result;
}

} // namespace

Scratch::Scratch()
    : guido(TemporaryFile::Kind::anonymous, systemTemporaryPrefix("gmn")),
      log(TemporaryFile::Kind::anonymous, systemTemporaryPrefix("log")),
      input(TemporaryFile::Kind::anonymous, systemTemporaryPrefix("part.msd")) {}

Status Scratch::status() const {
    for (const TemporaryFile* file : {&guido, &log, &input}) {
        if (!file->isOpen())
            return Status::failure("cannot create a temporary file: " + file->problem());
    }
    return {};
}

PartResult convertPart(const Part& part, const PartSetup& setup,
                       const std::vector<std::string>& converterOptions, Scratch& scratch) {
    PartResult result;
    std::optional<OutputTarget> output;
    std::optional<OutputTarget> log;
    Status status = setup.refusal;
    if (status.ok() && !setup.output.empty())
        output.emplace(setup.output);
    if (status.ok() && !setup.log.empty())
        log.emplace(setup.log);
    if (status.ok())
        status = overwriteProblem(part, output ? &*output : nullptr, log ? &*log : nullptr);
    if (status.ok() && output)
        status = output->prepare();
    if (status.ok() && log)
        status = log->prepare();
    if (status.ok() && !part.readByLibrary && !scratch.input.write(part.text))
        status = Status::failure("cannot write a temporary file: " + lastErrorText());
    // The library empties its log when it opens it; emptied here too, no earlier log can stand for
    // this call's if the library fails before.
    if (status.ok() && !scratch.log.clear())
        status = Status::failure("cannot empty a temporary file: " + lastErrorText());
    if (!status.ok())
        return failure(std::move(result), status.about(part.source).problem());

    const std::string& inputPath = part.readByLibrary ? part.path : scratch.input.libraryPath();
    const std::string& guidoPath = scratch.guido.libraryPath();
    const LibraryResult library =
        convertWithLibrary(converterOptions, guidoPath, inputPath, scratch.log.libraryPath());
    if (!scratch.log.read(result.log))
        result.log.clear();
    result.log = renameInLog(std::move(result.log), "reading file: ", inputPath, setup.inputName);
    result.log = renameInLog(std::move(result.log), "generating gmn-file ", guidoPath,
                             setup.output.empty() ? setup.outputName : setup.output);
    result = classify(part, setup, library, scratch.guido, std::move(result));

    if (log) {
        status = log->file().write(result.log)
                     ? log->commit()
                     : Status::failure("cannot write the log " + setup.log + ": " + lastErrorText());
        if (!status.ok() && result.ok())
            result = failure(std::move(result), status.about(part.source).problem());
    }
    if (output && result.status == PartStatus::converted) {
        status = output->file().write(result.guido)
                     ? output->commit()
                     : Status::failure("cannot write " + output->displayName() + ": " + lastErrorText());
        if (!status.ok())
            result = failure(std::move(result), status.about(part.source).problem());
    }
    return result;
}

} // namespace vostrel::cli
