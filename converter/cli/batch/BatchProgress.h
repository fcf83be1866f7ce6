#pragma once

#include "BatchRow.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vostrel::cli {

// What a batch run shows as it goes and at its end. On a terminal one progress line counts the
// files ("[12/40] sub/name.msd") and only failures stay on the screen; otherwise every GUIDO file
// gets a line, "ok", "no music" or "failed", its path and, for a failure, the reason. The summary lists
// every failure with its reason, counts the warnings of all logs by message, and ends with the counts
// (of conversions without music only when there are some).
// Names and reasons are shown with their control characters escaped, as the console shows them.
class BatchProgress {
public:
    // The stream is not owned; the run shows progress when it is a terminal. A quiet run shows only
    // the failures and the counts.
    BatchProgress(std::FILE* stream, bool quiet);

    // The file counted from 1 of fileCount begins.
    void startFile(int number, int fileCount, const std::string& name);
    // The outcome of one GUIDO file.
    void add(const BatchRow& row);
    // The picture of the file counted from 1 of fileCount is being drawn: a progress line on a
    // terminal ("[12/40] drawing sub/name.gmn"), nothing elsewhere.
    void startDrawing(int number, int fileCount, const std::string& name);
    // Ends the drawing's progress line and counts the pictures.
    void finishDrawing(int drawn, int notDrawn);
    // Prints the summary.
    void finish(double seconds);

    int failureCount() const { return static_cast<int>(failures_.size()); }

private:
    void countWarnings(const std::vector<std::string>& warnings);
    void showProgress(std::string line);
    void clearProgress();
    void printSummary(double seconds);

    std::FILE* stream_;
    bool terminal_;
    bool quiet_;
    int width_;
    int fileCount_ = 0;
    int convertedCount_ = 0;
    int noMusicCount_ = 0;
    // Output path and reason of every failure, in order.
    std::vector<std::pair<std::string, std::string>> failures_;
    // Per warning text: how often, and in how many conversions.
    std::map<std::string, std::pair<int, int>> warnings_;
    bool progressShown_ = false;
};

} // namespace vostrel::cli
