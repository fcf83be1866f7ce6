#pragma once

#include "Problem.h"

#include <optional>
#include <string>
#include <vector>

namespace vostrel::cli {

// Reading the library's log: its messages are lines "SEVERITY[ near line N[ column M]]:text".

// The log with the line PREFIX+FROM (a whole line) replaced by PREFIX+TO, where it occurs first.
std::string renameInLog(std::string log, const std::string& prefix, const std::string& from,
                        const std::string& to);

// The last error message of the log as a problem in the file, at the place the message gives (its
// line moved on by lineOffset); none when the log holds no error.
std::optional<Problem> lastErrorIn(const std::string& log, const std::string& file, int lineOffset);

// The log's warnings as places in the file (their lines moved on by lineOffset), in order.
std::vector<Problem> warningsAt(const std::string& log, const std::string& file, int lineOffset);

// The texts of the log's warnings, without their places, in order.
std::vector<std::string> warningsIn(const std::string& log);

} // namespace vostrel::cli
