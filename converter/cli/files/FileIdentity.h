#pragma once

#include <string>
#include <tuple>

namespace vostrel::cli {

// What tells whether two paths name one file, found with as few calls to the system as possible:
// the device and inode of an existing file (links followed); a file that does not exist yet is the
// same as another only when that one does not exist either, has the same name, and their folders
// are one folder. On Windows, which has no inode numbers, the path as the system resolves it.
class FileIdentity {
public:
    explicit FileIdentity(const std::string& path);
#ifndef _WIN32
    // The identity of a file already looked at: exists, and if so its device and inode.
    FileIdentity(const std::string& path, bool exists, unsigned long long device, unsigned long long inode);
#endif

    // Whether both name the same file.
    bool operator==(const FileIdentity& other) const;
    // False when the file at `path` cannot be this one, told without a look at it: this file does not
    // exist and `path` has another name. Always true on Windows.
    bool mightBe(const std::string& path) const;
    // An order of identities, for sets of existing files.
    bool operator<(const FileIdentity& other) const {
        return key() < other.key();
    }

private:
    std::tuple<bool, unsigned long long, unsigned long long, const std::string&> key() const {
        return std::tie(exists_, device_, inode_, path_);
    }

    bool exists_ = false;
    unsigned long long device_ = 0;
    unsigned long long inode_ = 0;
    // The path of a file that does not exist, as given; on Windows every path as the system
    // resolves it.
    std::string path_;
};

// Whether the two paths name one file.
bool sameFile(const std::string& a, const std::string& b);

} // namespace vostrel::cli
