#pragma once

#include <string>
#include <vector>

// Reading the library's log: its messages are lines "SEVERITY[ near line N[ column M]]:text".

// The log with the line PREFIX+FROM (a whole line) replaced by PREFIX+TO, where it occurs first.
std::string renameInLog(const std::string& log, const std::string& prefix, const std::string& from,
                        const std::string& to);

// The last error message of the log as "FILE:LINE:COLUMN: text" (the line moved on by lineOffset,
// the parts of the place that the message has); empty when the log holds no error.
std::string lastErrorIn(const std::string& log, const std::string& file, int lineOffset);

// The texts of the log's warnings, without their places, in order.
std::vector<std::string> warningsIn(const std::string& log);
