#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vostrel::cli {

// The complaint about the first input of a batch that is no existing file or folder; empty when
// every input exists.
std::string checkBatchInputs(const std::vector<std::string>& inputs);

// A MuseData file of a batch and the name of its outputs.
struct BatchFile {
    std::filesystem::path path;
    // The outputs' path below the output folder, without extension: the file's name without its
    // extension, after the subfolders that lie between it and the folder given as input ("sub/name").
    std::filesystem::path outputName;
};

// The MuseData files that the inputs name, in order and each once: a file as it is named, whatever
// its extension; a folder searched with its subfolders for files ending in ".msd" (any case), sorted
// by path. Folder links are not followed; unreadable subfolders are skipped.
std::vector<BatchFile> findMuseDataFiles(const std::vector<std::string>& inputs);

} // namespace vostrel::cli
