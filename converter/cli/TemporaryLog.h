#pragma once

#include <cstdio>
#include <string>

// A log file in the temporary directory that is removed when the object goes out of scope.
class TemporaryLog {
public:
    TemporaryLog();
    ~TemporaryLog();
    TemporaryLog(const TemporaryLog&) = delete;
    TemporaryLog& operator=(const TemporaryLog&) = delete;

    // Empty when no temporary file could be created.
    const std::string& path() const { return path_; }
    // Copies the log's contents to the stream.
    void copyTo(std::FILE* stream) const;

private:
    std::string path_;
};
