#include "BatchInputs.h"

#include "files/FileIdentity.h"
#include "files/PathText.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace vostrel::cli {

namespace fs = std::filesystem;

namespace {

bool hasMuseDataExtension(const fs::path& file) {
    std::string extension = pathText(file.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".msd";
}

std::vector<fs::path> museDataFilesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        std::error_code ignored;
        if (entry->is_regular_file(ignored) && hasMuseDataExtension(entry->path()))
            files.push_back(entry->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

std::string checkBatchInputs(const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        if (input == standardStreamName)
            return "standard input (\"-\") cannot be used with --batch: every output is named after its "
                   "input";
        std::error_code error;
        if (fs::exists(pathFromText(input), error))
            continue;
        // An input that reads as option o was most likely meant as one.
        if (!input.empty() && input[0] == 'o')
            return "\"" + input +
                   "\" is no file or folder, and option o cannot be used with --batch: every output is "
                   "named after its input";
        return "input \"" + input + "\" does not exist";
    }
    return {};
}

std::vector<BatchFile> findMuseDataFiles(const std::vector<std::string>& inputs) {
    std::vector<BatchFile> files;
    std::set<FileIdentity> seen;
    const auto add = [&](const fs::path& file, const fs::path& outputName) {
        if (seen.insert(FileIdentity(pathText(file))).second)
            files.push_back({file, outputName});
    };
    for (const std::string& input : inputs) {
        std::error_code error;
        const fs::path path = pathFromText(input);
        if (!fs::is_directory(path, error)) {
            add(path, path.stem());
            continue;
        }
        for (const fs::path& file : museDataFilesUnder(path))
            add(file, file.lexically_relative(path).replace_extension());
    }
    return files;
}

} // namespace vostrel::cli
