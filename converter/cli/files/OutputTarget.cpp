#include "OutputTarget.h"

#include "FileAccess.h"
#include "PathText.h"

#include <cstdio>
#include <filesystem>
#include <utility>

namespace vostrel::cli {

namespace fs = std::filesystem;

namespace {

// Links such as /dev/stdout and /proc/self/fd/1 stand for a descriptor of the process, which may
// lead to a regular file that must be written through, not replaced.
bool standsForADescriptor(const std::string& path) {
    return path.rfind("/dev/", 0) == 0 ||
           (path.rfind("/proc/", 0) == 0 && path.find("/fd/") != std::string::npos);
}

// Whether the folder that the file would be in exists.
bool folderExists(const std::string& file) {
    const fs::path folder = pathFromText(file).parent_path();
    std::error_code error;
    return folder.empty() || fs::is_directory(folder, error);
}

} // namespace

OutputTarget::OutputTarget(std::string path) : path_(std::move(path)) {}

std::string OutputTarget::displayName() const {
    return path_ == kStandardStreamName ? "standard output" : path_;
}

Status OutputTarget::prepare() {
    std::error_code error;
    const bool toStandardOutput = path_ == kStandardStreamName;
    const fs::path path = pathFromText(path_);
    const fs::file_status status = toStandardOutput ? fs::file_status() : fs::status(path, error);
    if (fs::is_directory(status))
        return Status::failure("cannot write " + path_ + ": it is a folder");
    const bool replaceable = !toStandardOutput && !standsForADescriptor(path_) &&
                             (!fs::exists(status) || fs::is_regular_file(status));
    if (!replaceable) {
        temporary_ =
            std::make_unique<TemporaryFile>(TemporaryFile::Kind::anonymous, systemTemporaryPrefix("output"));
    } else {
        replaced_ = fs::is_symlink(fs::symlink_status(path, error)) && fs::exists(status)
                        ? pathText(fs::canonical(path, error))
                        : path_;
        temporary_ = std::make_unique<TemporaryFile>(TemporaryFile::Kind::beside, replaced_);
    }
    if (!temporary_->isOpen() && replaceable && !folderExists(replaced_))
        return Status::failure("cannot write " + path_ + ": the folder " +
                               pathText(pathFromText(replaced_).parent_path()) + " does not exist");
    if (!temporary_->isOpen())
        return Status::failure("cannot create a temporary file " +
                               (replaceable ? replaced_ : systemTemporaryPrefix("output")) +
                               ".XXXXXX: " + temporary_->problem());
    // The new file keeps the permissions of the one it replaces.
    if (replaceable && fs::exists(status))
        temporary_->copyPermissionsOf(replaced_);
    return {};
}

Status OutputTarget::commit() {
    if (replaced_.empty())
        return copyToTarget();
    const Status renamed = temporary_->renameOver(replaced_);
    if (!renamed.ok())
        return Status::failure("cannot write " + displayName() + ": " + renamed.problem().reason);
    return {};
}

Status OutputTarget::copyToTarget() {
    std::string text;
    if (!temporary_->read(text))
        return Status::failure("cannot read the temporary file of " + displayName() + ": " + lastErrorText());
    const bool toStandardOutput = path_ == kStandardStreamName;
    // Appending: a descriptor link that leads to a regular file (standard output redirected into a
    // file) must not lose what the file holds already; devices and FIFOs do not care.
    std::FILE* target = toStandardOutput ? stdout : openFile(path_, "ab");
    if (target == nullptr)
        return Status::failure("cannot open " + displayName() + ": " + lastErrorText());
    bool written = writeAll(target, text);
    std::string problem = written ? std::string() : lastErrorText();
    if (!toStandardOutput && std::fclose(target) != 0 && written) {
        written = false;
        problem = lastErrorText();
    }
    if (!written)
        return Status::failure("cannot write " + displayName() + ": " + problem);
    return {};
}

} // namespace vostrel::cli
