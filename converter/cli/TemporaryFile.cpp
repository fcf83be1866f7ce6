/*
 * Finds an unused name by trying: each attempt puts a random ending after the prefix and asks
 * createNewFile for that file, so a name already taken shows up as EEXIST and leads to another
 * try. The path is stored only after success, and the destructor removes the file whose path is
 * still stored.
 */
#include "TemporaryFile.h"

#include "FileAccess.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <utility>

namespace {

// Six letters or digits, different in every call and every process.
std::string uniqueEnding() {
    static const char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 generator{std::random_device{}()};
    // The bounds are inclusive and sizeof counts the terminating zero, so 62 characters give 63 -
    // 2 = 61 as the last index.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kCharacters - 2);
    std::string ending(6, ' ');
    for (char& c : ending)
        c = kCharacters[pick(generator)];
    return ending;
}

} // namespace

TemporaryFile::TemporaryFile(const std::string& prefix) {
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string candidate = prefix + "." + uniqueEnding();
        if (createNewFile(candidate)) {
            path_ = std::move(candidate);
            return;
        }
        if (errno != EEXIST)
            break;
    }
    problem_ = lastErrorText();
}

TemporaryFile::~TemporaryFile() {
    if (!path_.empty())
        std::remove(path_.c_str());
}

std::string systemTemporaryPrefix(const std::string& name) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return ((error ? std::filesystem::path(".") : folder) / ("vostrel-" + name)).string();
}
