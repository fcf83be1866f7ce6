#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vostrel::cli {

// Why a step of the program failed: the file it concerns, the place in it where known, and the reason.
struct Problem {
    // Empty when the reason names its files itself.
    std::string file;
    // 0 when the problem has no line, or no column.
    int line = 0;
    int column = 0;
    std::string reason;

    // "FILE[:LINE[:COLUMN]]: REASON", or the reason alone when no file is named.
    std::string text() const;
};

// The outcome of a step: success, or the problem that stopped it.
class Status {
public:
    // Success.
    Status() = default;
    Status(Problem problem) : problem_(std::move(problem)) {}
    // A failure whose reason names its files itself.
    static Status failure(std::string reason) { return Status(Problem{{}, 0, 0, std::move(reason)}); }

    bool ok() const { return !problem_.has_value(); }
    // Only for a failure.
    const Problem& problem() const { return *problem_; }
    // The failure as it concerns the file: its problem with the file named first, unless it names one.
    Status about(const std::string& file) const;

private:
    std::optional<Problem> problem_;
};

} // namespace vostrel::cli
