#include "TestFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace kelvane::test {

namespace {

std::string visible(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\r') {
            shown += "\\r";
        } else if (c == '\n') {
            shown += "\\n";
        } else {
            shown += c;
        }
    }
    return shown;
}

// Lines with their line ends kept, so that a missing CR shows.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const std::string::size_type end = text.find('\n', start);
        const std::string::size_type next = end == std::string::npos ? text.size() : end + 1;
        result.push_back(text.substr(start, next - start));
        start = next;
    }
    return result;
}

} // namespace

CapturedFile::CapturedFile() : file_(std::tmpfile()) {
    if (file_ == nullptr) {
        throw std::runtime_error("no temporary file");
    }
}

CapturedFile::~CapturedFile() {
    std::fclose(file_);
}

std::string CapturedFile::contents() const {
    std::fflush(file_);
    // The position is taken as the size, so the stream must stand at its end here; the seek below
    // restores that for later writes.
    const long end = std::ftell(file_);
    std::string text(static_cast<std::size_t>(end), '\0');
    std::rewind(file_);
    const std::size_t got = std::fread(text.data(), 1, text.size(), file_);
    text.resize(got);
    std::fseek(file_, 0, SEEK_END);
    return text;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

std::string guidoOutputPath(const std::string& name) {
    std::filesystem::create_directories(KELVANE_TEST_OUTPUT_DIR);
    return std::string(KELVANE_TEST_OUTPUT_DIR) + "/" + name + ".gmn";
}

std::string describeDifference(const std::string& expected, const std::string& actual) {
    const std::vector<std::string> want = lines(expected);
    const std::vector<std::string> got = lines(actual);
    std::ostringstream out;
    for (std::size_t i = 0; i < want.size() || i < got.size(); ++i) {
        const std::string w = i < want.size() ? visible(want[i]) : "(none)";
        const std::string g = i < got.size() ? visible(got[i]) : "(none)";
        if (w != g) {
            out << "line " << i + 1 << "\n  expected: " << w << "\n  actual:   " << g << "\n";
        }
    }
    return out.str();
}

} // namespace kelvane::test
