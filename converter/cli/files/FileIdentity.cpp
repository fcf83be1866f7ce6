#include "FileIdentity.h"

#include "PathText.h"

#include <filesystem>
#include <string_view>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vostrel::cli {

namespace fs = std::filesystem;

#ifdef _WIN32
FileIdentity::FileIdentity(const std::string& path) {
    std::error_code error;
    path_ = pathText(fs::weakly_canonical(pathFromText(path), error));
    if (error)
        path_ = pathText(fs::absolute(pathFromText(path), error).lexically_normal());
}

bool FileIdentity::operator==(const FileIdentity& other) const {
    return path_ == other.path_;
}

bool FileIdentity::mightBe(const std::string&) const {
    return true;
}
#else
FileIdentity::FileIdentity(const std::string& path) {
    struct stat status {};
    exists_ = stat(path.c_str(), &status) == 0;
    device_ = status.st_dev;
    inode_ = status.st_ino;
    if (!exists_)
        path_ = path;
}

FileIdentity::FileIdentity(const std::string& path, bool exists, unsigned long long device,
                           unsigned long long inode)
    : exists_(exists), device_(exists ? device : 0), inode_(exists ? inode : 0), path_(exists ? "" : path) {}

bool FileIdentity::operator==(const FileIdentity& other) const {
    if (exists_ || other.exists_)
        return exists_ == other.exists_ && device_ == other.device_ && inode_ == other.inode_;
    const fs::path first = pathFromText(path_);
    const fs::path second = pathFromText(other.path_);
    if (first.filename() != second.filename())
        return false;
    const auto folderOf = [](const fs::path& file) {
        return file.parent_path().empty() ? std::string(".") : pathText(file.parent_path());
    };
    const FileIdentity firstFolder(folderOf(first));
    const FileIdentity secondFolder(folderOf(second));
    if (firstFolder.exists_ || secondFolder.exists_)
        return firstFolder == secondFolder;
    // Neither folder exists: nothing can be written there, and the paths are compared as written.
    std::error_code error;
    return fs::absolute(first, error).lexically_normal() == fs::absolute(second, error).lexically_normal();
}

bool FileIdentity::mightBe(const std::string& path) const {
    // The names as the text after the last slash, as filename() reads them, without making paths:
    // this runs for every conversion.
    const auto nameOf = [](std::string_view file) { return file.substr(file.rfind('/') + 1); };
    return exists_ || nameOf(path) == nameOf(path_);
}
#endif

bool sameFile(const std::string& a, const std::string& b) {
    return FileIdentity(a) == FileIdentity(b);
}

} // namespace vostrel::cli
