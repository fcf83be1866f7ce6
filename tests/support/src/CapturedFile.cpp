#include "testsupport/CapturedFile.h"

#include <stdexcept>

namespace testsupport {

CapturedFile::CapturedFile() : file_(std::tmpfile()) {
    if (file_ == nullptr)
        throw std::runtime_error("no temporary file to capture output in");
}

CapturedFile::~CapturedFile() {
    std::fclose(file_);
}

std::string CapturedFile::contents() const {
    std::fflush(file_);
    const long end = std::ftell(file_);
    std::string text(static_cast<std::size_t>(end), '\0');
    std::rewind(file_);
    const std::size_t got = std::fread(text.data(), 1, text.size(), file_);
    text.resize(got);
    std::fseek(file_, 0, SEEK_END);
    return text;
}

} // namespace testsupport
