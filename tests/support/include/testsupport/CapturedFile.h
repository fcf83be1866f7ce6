#pragma once

#include <cstdio>
#include <string>

namespace testsupport {

// An anonymous temporary file that collects what code under test writes to its FILE*; removed when
// the object goes. Throws std::runtime_error when no temporary file can be made.
class CapturedFile {
public:
    CapturedFile();
    ~CapturedFile();
    CapturedFile(const CapturedFile&) = delete;
    CapturedFile& operator=(const CapturedFile&) = delete;

    // The stream to write to; owned by this object.
    std::FILE* get() const { return file_; }
    // Everything written so far; writing may go on after it.
    std::string contents() const;

private:
    std::FILE* file_;
};

} // namespace testsupport
