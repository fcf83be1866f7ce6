#include "OutputTarget.h"

#include "FileAccess.h"

#include <cstdio>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Links such as /dev/stdout and /proc/self/fd/1 stand for a descriptor of the process, which may
// lead to a regular file that must be written through, not replaced.
bool standsForADescriptor(const std::string& path) {
    return path.rfind("/dev/", 0) == 0 ||
           (path.rfind("/proc/", 0) == 0 && path.find("/fd/") != std::string::npos);
}

} // namespace

OutputTarget::OutputTarget(std::string path) : path_(std::move(path)) {}

std::string OutputTarget::displayName() const {
    return path_ == kStandardStreamName ? "standard output" : path_;
}

std::string OutputTarget::prepare() {
    std::error_code error;
    const bool toStandardOutput = path_ == kStandardStreamName;
    const fs::file_status status = toStandardOutput ? fs::file_status() : fs::status(path_, error);
    if (fs::is_directory(status))
        return "cannot write " + path_ + ": it is a folder";
    const bool replaceable = !toStandardOutput && !standsForADescriptor(path_) &&
                             (!fs::exists(status) || fs::is_regular_file(status));
    std::string prefix = systemTemporaryPrefix("output");
    if (replaceable) {
        replaced_ = fs::is_symlink(fs::symlink_status(path_, error)) && fs::exists(status)
                        ? fs::canonical(path_, error).string()
                        : path_;
        prefix = replaced_;
    }
    temporary_ = std::make_unique<TemporaryFile>(prefix);
    if (temporary_->path().empty())
        return "cannot create a temporary file " + prefix + ".XXXXXX: " + temporary_->problem();
    // The new file keeps the permissions of the one it replaces.
    if (replaceable && fs::exists(status))
        fs::permissions(temporary_->path(), status.permissions(), error);
    return {};
}

std::string OutputTarget::commit() {
    if (replaced_.empty())
        return copyToTarget();
    std::error_code error;
    fs::rename(temporary_->path(), replaced_, error);
    if (error)
        return "cannot write " + displayName() + ": " + error.message();
    temporary_->release();
    return {};
}

std::string OutputTarget::copyToTarget() {
    std::string text;
    if (!readWholeFile(temporary_->path(), text))
        return "cannot read the temporary file " + temporary_->path() + ": " + lastErrorText();
    const bool toStandardOutput = path_ == kStandardStreamName;
    // Appending: a descriptor link that leads to a regular file (standard output redirected into a
    // file) must not lose what the file holds already; devices and FIFOs do not care.
    std::FILE* target = toStandardOutput ? stdout : openFile(path_, "ab");
    if (target == nullptr)
        return "cannot open " + displayName() + ": " + lastErrorText();
    bool written = writeAll(target, text);
    std::string problem = written ? std::string() : lastErrorText();
    if (!toStandardOutput && std::fclose(target) != 0 && written) {
        written = false;
        problem = lastErrorText();
    }
    return written ? std::string() : "cannot write " + displayName() + ": " + problem;
}
