#pragma once

#include <cstdio>
#include <string>

namespace kelvane::test {

// An anonymous temporary file that collects what is written to it.
class CapturedFile {
public:
    CapturedFile();
    ~CapturedFile();
    CapturedFile(const CapturedFile&) = delete;
    CapturedFile& operator=(const CapturedFile&) = delete;

    std::FILE* get() const { return file_; }
    // Everything written so far.
    std::string contents() const;

private:
    std::FILE* file_;
};

// Path of a GUIDO file in the folder whose files the GUIDO engine checks after the tests.
std::string guidoOutputPath(const std::string& name);

} // namespace kelvane::test
