#pragma once

#include <string>

// A new file of its own, named after a prefix with a unique ending (PREFIX.XXXXXX), removed when
// the object goes out of scope unless it was moved away. It never takes the name of an existing
// file, so files left behind by a killed run never stand in the way.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& prefix);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Empty when no file could be created (the folder is missing or not writable); problem() says why.
    const std::string& path() const { return path_; }
    const std::string& problem() const { return problem_; }
    // The file has been renamed to its final name; it is no longer removed.
    void release() { path_.clear(); }

private:
    std::string path_;
    std::string problem_;
};

// A prefix in the system's folder for temporary files: vostrel-NAME.
std::string systemTemporaryPrefix(const std::string& name);
