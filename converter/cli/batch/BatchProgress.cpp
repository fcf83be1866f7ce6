#include "BatchProgress.h"

#include "Console.h"
#include "files/PathText.h"

#include <algorithm>
#include <functional>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace vostrel::cli {

namespace {

constexpr int defaultWidth = 80;

bool isTerminal(std::FILE* stream) {
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

// Columns of the terminal; the progress line must stay shorter, or it wraps and is not overwritten.
int terminalWidth(std::FILE* stream) {
#ifdef TIOCGWINSZ
    winsize size{};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#else
    (void)stream;
#endif
    return defaultWidth;
}

} // namespace

BatchProgress::BatchProgress(std::FILE* stream, bool quiet)
    : stream_(stream), terminal_(isTerminal(stream)), quiet_(quiet),
      width_(terminal_ ? terminalWidth(stream) : defaultWidth) {}

void BatchProgress::startFile(int number, int fileCount, const std::string& name) {
    fileCount_ = fileCount;
    showProgress("[" + std::to_string(number) + "/" + std::to_string(fileCount_) + "] " +
                 printableText(name));
}

void BatchProgress::startDrawing(int number, int fileCount, const std::string& name) {
    showProgress("[" + std::to_string(number) + "/" + std::to_string(fileCount) + "] drawing " +
                 printableText(name));
}

void BatchProgress::finishDrawing(int drawn, int notDrawn) {
    clearProgress();
    std::fprintf(stream_, "pictures: %d drawn, %d not drawn\n", drawn, notDrawn);
    std::fflush(stream_);
}

void BatchProgress::showProgress(std::string line) {
    if (!terminal_)
        return;
    if (static_cast<int>(line.size()) >= width_)
        line = line.substr(0, static_cast<std::size_t>(std::max(width_ - 4, 0))) + "...";
    // Back to the start of the line and the rest of it cleared.
    std::fprintf(stream_, "\r\x1b[K%s", line.c_str());
    std::fflush(stream_);
    progressShown_ = true;
}

void BatchProgress::add(const BatchRow& row) {
    countWarnings(row.warnings);
    const std::string output = printableText(pathText(row.gmn));
    if (row.ok) {
        ++convertedCount_;
        if (!terminal_ && !quiet_)
            std::fprintf(stream_, "ok      %s\n", output.c_str());
    } else if (row.noMusic) {
        ++noMusicCount_;
        if (!terminal_ && !quiet_)
            std::fprintf(stream_, "no music  %s\n", output.c_str());
    } else {
        failures_.emplace_back(output, printableText(row.problem));
        clearProgress();
        std::fprintf(stream_, "failed  %s  %s\n", output.c_str(), failures_.back().second.c_str());
    }
    // Out at once: the library points standard output at its log during each call.
    std::fflush(stream_);
}

void BatchProgress::finish(double seconds) {
    clearProgress();
    printSummary(seconds);
    std::fflush(stream_);
}

void BatchProgress::countWarnings(const std::vector<std::string>& warnings) {
    // Each message's counts once for the conversion, however often it warned.
    std::vector<std::pair<int, int>*> counted;
    for (const std::string& warning : warnings) {
        std::pair<int, int>& counts = warnings_[warning];
        ++counts.first;
        counted.push_back(&counts);
    }
    std::sort(counted.begin(), counted.end(), std::less<>());
    counted.erase(std::unique(counted.begin(), counted.end()), counted.end());
    for (std::pair<int, int>* counts : counted)
        ++counts->second;
}

void BatchProgress::clearProgress() {
    if (!progressShown_)
        return;
    std::fprintf(stream_, "\r\x1b[K");
    progressShown_ = false;
}

void BatchProgress::printSummary(double seconds) {
    if (!failures_.empty()) {
        std::fprintf(stream_, "failed conversions:\n");
        for (const auto& [output, problem] : failures_)
            std::fprintf(stream_, "  %s  %s\n", output.c_str(), problem.c_str());
    }
    if (!warnings_.empty() && !quiet_) {
        std::vector<std::pair<std::string, std::pair<int, int>>> byCount(warnings_.begin(), warnings_.end());
        std::stable_sort(byCount.begin(), byCount.end(),
                         [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
        const int width = static_cast<int>(std::to_string(byCount.front().second.first).size());
        std::fprintf(stream_, "warnings by message:\n");
        for (const auto& [text, counts] : byCount)
            std::fprintf(stream_, "  %*d  %s (in %d %s)\n", width, counts.first, printableText(text).c_str(),
                         counts.second, counts.second == 1 ? "conversion" : "conversions");
    }
    const int failedCount = failureCount();
    const std::string noMusic = noMusicCount_ == 0 ? "" : ", no music: " + std::to_string(noMusicCount_);
    std::fprintf(stream_, "files: %d, conversions: %d, converted: %d%s, failed: %d, time: %.2f s\n",
                 fileCount_, convertedCount_ + noMusicCount_ + failedCount, convertedCount_, noMusic.c_str(),
                 failedCount, seconds);
}

} // namespace vostrel::cli
