#include "PartConversion.h"

#include "ConversionLog.h"
#include "GuidoContents.h"
#include "LibraryCall.h"
#include "files/FileAccess.h"
#include "files/OutputTarget.h"
#include "files/TemporaryFile.h"

#include <memory>
#include <utility>

namespace vostrel::cli {

namespace {

// Where one text of a conversion goes: through an OutputTarget to a file, or into a temporary file
// of the program's own when the text is only kept.
class Destination {
public:
    Destination(const std::string& path, const char* kind) : path_(path), kind_(kind) {}

    Status prepare() {
        if (!path_.empty()) {
            target_ = std::make_unique<OutputTarget>(path_);
            return target_->prepare();
        }
        kept_ = std::make_unique<TemporaryFile>(TemporaryFile::Kind::anonymous, systemTemporaryPrefix(kind_));
        if (!kept_->isOpen())
            return Status::failure(std::string("cannot create a temporary file for the ") + kind_ + ": " +
                                   kept_->problem());
        return {};
    }
    TemporaryFile& file() { return target_ ? target_->file() : *kept_; }
    Status commit() { return target_ ? target_->commit() : Status(); }

private:
    std::string path_;
    const char* kind_;
    std::unique_ptr<OutputTarget> target_;
    std::unique_ptr<TemporaryFile> kept_;
};

// Why the setup's files cannot be written without destroying another file.
Status overwriteProblem(const Part& part, const PartSetup& setup) {
    const bool fromFile = part.path != kStandardStreamName;
    const bool toFile = !setup.output.empty() && setup.output != kStandardStreamName;
    if (fromFile && toFile && sameFile(part.path, setup.output))
        return Status::failure("the output file " + setup.output + " is the input file; nothing was written");
    if (setup.log.empty())
        return {};
    if (fromFile && sameFile(part.path, setup.log))
        return Status::failure("the log file " + setup.log + " is the input file; nothing was written");
    if (toFile && sameFile(setup.output, setup.log))
        return Status::failure("the log file " + setup.log + " is the output file; nothing was written");
    return {};
}

// A temporary file holding the part's text, for the library to read.
Status copyOfText(const Part& part, std::unique_ptr<TemporaryFile>& copy) {
    copy = std::make_unique<TemporaryFile>(TemporaryFile::Kind::anonymous, systemTemporaryPrefix("part.msd"));
    if (!copy->isOpen())
        return Status::failure("cannot create a temporary file: " + copy->problem());
    if (!copy->write(part.text))
        return Status::failure("cannot write a temporary file: " + lastErrorText());
    return {};
}

// The library's message for an input file it cannot open, which gives no reason.
constexpr char kCannotOpenInput[] = "couldn't open input file";

// Whether the file opens for reading; errno says why not.
bool canOpen(const std::string& path) {
    std::FILE* file = openFile(path, "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

PartResult failure(PartResult result, const Problem& problem) {
    result.status = PartStatus::failed;
    result.problem = problem;
    return result;
}

// The one place where a part's outcome is decided: failed with the log's last error when the
// library failed; no music when its GUIDO text holds no note, rest or bar line, which fails a whole
// file (it must hold some); converted otherwise.
PartResult classify(const Part& part, LibraryResult library, const TemporaryFile& output, PartResult result) {
    if (library != LibraryResult::converted) {
        std::optional<Problem> error = lastErrorIn(result.log, part.source, part.lineOffset);
        if (!error)
            error =
                Problem{part.source, 0, 0,
                        library == LibraryResult::outOfMemory ? "out of memory" : "the conversion failed"};
        else if (part.readByLibrary && error->reason == kCannotOpenInput && !canOpen(part.path))
            error->reason += ": " + lastErrorText();
        return failure(std::move(result), *error);
    }
    if (!output.read(result.guido))
        return failure(std::move(result),
                       Problem{part.source, 0, 0, "cannot read the GUIDO text back: " + lastErrorText()});
    if (containsMusic(result.guido))
        result.status = PartStatus::converted;
    else if (part.whole)
        return failure(std::move(result), Problem{part.source, 0, 0, kNoMusicFound});
    else
        result.status = PartStatus::noMusic;
    return result;
}

} // namespace

PartResult convertPart(const Part& part, const PartSetup& setup,
                       const std::vector<std::string>& converterOptions) {
    PartResult result;
    Destination output(setup.output, "output");
    Destination log(setup.log, "log");
    std::unique_ptr<TemporaryFile> input;
    Status status = setup.refusal;
    if (status.ok())
        status = overwriteProblem(part, setup);
    if (status.ok())
        status = output.prepare();
    if (status.ok())
        status = log.prepare();
    if (status.ok() && !part.readByLibrary)
        status = copyOfText(part, input);
    if (!status.ok())
        return failure(std::move(result), status.about(part.source).problem());

    const std::string& inputPath = part.readByLibrary ? part.path : input->libraryPath();
    const std::string& outputPath = output.file().libraryPath();
    const LibraryResult library =
        convertWithLibrary(converterOptions, outputPath, inputPath, log.file().libraryPath());
    if (!log.file().read(result.log))
        result.log.clear();
    result.log = renameInLog(result.log, "reading file: ", inputPath, setup.inputName);
    result.log = renameInLog(result.log, "generating gmn-file ", outputPath,
                             setup.output.empty() ? setup.outputName : setup.output);
    result = classify(part, library, output.file(), std::move(result));

    if (!setup.log.empty()) {
        status = log.file().write(result.log)
                     ? log.commit()
                     : Status::failure("cannot write the log " + setup.log + ": " + lastErrorText());
        if (!status.ok() && result.ok())
            result = failure(std::move(result), status.about(part.source).problem());
    }
    if (result.ok()) {
        status = output.commit();
        if (!status.ok())
            result = failure(std::move(result), status.about(part.source).problem());
    }
    return result;
}

} // namespace vostrel::cli
