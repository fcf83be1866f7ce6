#include "Problem.h"

namespace vostrel::cli {

std::string Problem::text() const {
    if (file.empty())
        return reason;
    std::string place = file;
    if (line > 0)
        place += ":" + std::to_string(line);
    if (column > 0)
        place += ":" + std::to_string(column);
    return place + ": " + reason;
}

Status Status::about(const std::string& file) const {
    if (ok() || !problem_->file.empty())
        return *this;
    Problem named = *problem_;
    named.file = file;
    return named;
}

} // namespace vostrel::cli
