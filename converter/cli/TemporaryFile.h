#pragma once

#include <string>
#include <string_view>

// A file created at a path that must not exist yet, holding the given bytes, and removed when the
// object goes out of scope. An existing file at that path is never touched.
class TemporaryFile {
public:
    TemporaryFile(std::string path, std::string_view contents);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // False when the file could not be created (it existed, or the folder is not writable) or not
    // written in full; nothing is left on disk then.
    bool isCreated() const { return created_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool created_ = false;
};
