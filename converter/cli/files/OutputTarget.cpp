#include "OutputTarget.h"

#include "FileAccess.h"
#include "PathText.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#ifndef _WIN32
#include <sys/stat.h>
#endif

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

OutputTarget::OutputTarget(std::string path) : path_(std::move(path)), target_(examine()) {}

std::string OutputTarget::displayName() const {
    return path_ == standardStreamName ? "standard output" : path_;
}

Status OutputTarget::prepare() {
    const Target& target = target_;
    if (target.folder)
        return Status::failure("cannot write " + path_ + ": it is a folder");
    replaced_ = target.replaced;
    const bool replaceable = !replaced_.empty();
    if (!replaceable)
        temporary_ =
            std::make_unique<TemporaryFile>(TemporaryFile::Kind::anonymous, systemTemporaryPrefix("output"));
    else
        temporary_ = std::make_unique<TemporaryFile>(TemporaryFile::Kind::beside, replaced_);
    if (!temporary_->isOpen() && replaceable && !folderExists(replaced_))
        return Status::failure("cannot write " + path_ + ": the folder " +
                               pathText(pathFromText(replaced_).parent_path()) + " does not exist");
    if (!temporary_->isOpen())
        return Status::failure("cannot create a temporary file " +
                               (replaceable ? replaced_ : systemTemporaryPrefix("output")) +
                               ".XXXXXX: " + temporary_->problem());
    // The new file keeps the permissions of the one it replaces.
    if (target.existing)
        temporary_->copyPermissionsOf(replaced_);
    return {};
}

// What the target is, with one look at it for a plain file.
// What the target is, with one look at it for a plain file.
OutputTarget::Target OutputTarget::examine() const {
    Target target;
    if (path_ == standardStreamName)
        return target;
#ifdef _WIN32
    target.identity.emplace(path_);
    if (standsForADescriptor(path_))
        return target;
    std::error_code error;
    const fs::path path = pathFromText(path_);
    const fs::file_status status = fs::status(path, error);
    target.folder = fs::is_directory(status);
    target.existing = fs::is_regular_file(status);
    if (!fs::exists(status) || target.existing)
        target.replaced = path_;
#else
    struct stat status {};
    const bool descriptor = standsForADescriptor(path_);
    const bool found = (descriptor ? stat(path_.c_str(), &status) : lstat(path_.c_str(), &status)) == 0;
    const bool link = found && S_ISLNK(status.st_mode);
    // A link that leads nowhere is replaced itself; one to a regular file has that file replaced.
    const bool leads = !link || stat(path_.c_str(), &status) == 0;
    target.identity.emplace(path_, found && leads, status.st_dev, status.st_ino);
    if (descriptor)
        return target;
    if (!found || !leads) {
        target.replaced = path_;
        return target;
    }
    target.folder = S_ISDIR(status.st_mode);
    target.existing = S_ISREG(status.st_mode);
    if (target.existing && link) {
        std::error_code error;
        target.replaced = pathText(fs::canonical(pathFromText(path_), error));
    } else if (target.existing) {
        target.replaced = path_;
    }
#endif
    return target;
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
    const bool toStandardOutput = path_ == standardStreamName;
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
