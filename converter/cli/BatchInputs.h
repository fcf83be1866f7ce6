#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The complaint about the first input of a batch that is no existing file or folder; empty when
// every input exists.
std::string checkBatchInputs(const std::vector<std::string>& inputs);

// The MuseData files that the inputs name, in order and each once: a file as it is named, whatever
// its extension; a folder searched with its subfolders for files ending in ".msd" (any case), sorted
// by path. Folder links are not followed; unreadable subfolders are skipped.
std::vector<std::filesystem::path> findMuseDataFiles(const std::vector<std::string>& inputs);
