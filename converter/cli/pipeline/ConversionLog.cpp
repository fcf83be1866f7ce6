#include "ConversionLog.h"

#include <sstream>

namespace vostrel::cli {

namespace {

struct Message {
    bool found = false;
    std::string severity;
    int line = 0;
    int column = 0;
    std::string text;
};

// Reads "SEVERITY[ near line N[ column M]]:text"; found is false for any other line.
Message parseMessage(const std::string& line) {
    Message message;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
        return message;
    std::istringstream head(line.substr(0, colon));
    head >> message.severity;
    if (message.severity != "ERROR" && message.severity != "WARNING" && message.severity != "INFORMATION")
        return message;
    std::string word;
    while (head >> word) {
        if (word == "line")
            head >> message.line;
        else if (word == "column")
            head >> message.column;
    }
    message.text = line.substr(colon + 1);
    message.found = true;
    return message;
}

std::vector<std::string> linesOf(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The message as a problem in the file, its line moved on by lineOffset.
Problem placed(const Message& message, const std::string& file, int lineOffset) {
    return Problem{file, message.line > 0 ? message.line + lineOffset : 0, message.column, message.text};
}

} // namespace

std::string renameInLog(const std::string& log, const std::string& prefix, const std::string& from,
                        const std::string& to) {
    const std::string line = prefix + from;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
        const std::size_t end = at + line.size();
        // The library writes its log in text mode: on Windows its lines end in CR LF.
        const bool wholeLine =
            (at == 0 || log[at - 1] == '\n') && (end == log.size() || log[end] == '\n' || log[end] == '\r');
        if (wholeLine)
            return log.substr(0, at) + prefix + to + log.substr(end);
    }
    return log;
}

std::optional<Problem> lastErrorIn(const std::string& log, const std::string& file, int lineOffset) {
    std::optional<Problem> problem;
    for (const std::string& line : linesOf(log)) {
        const Message message = parseMessage(line);
        if (message.found && message.severity == "ERROR")
            problem = placed(message, file, lineOffset);
    }
    return problem;
}

std::vector<Problem> warningsAt(const std::string& log, const std::string& file, int lineOffset) {
    std::vector<Problem> warnings;
    for (const std::string& line : linesOf(log)) {
        const Message message = parseMessage(line);
        if (message.found && message.severity == "WARNING")
            warnings.push_back(placed(message, file, lineOffset));
    }
    return warnings;
}

std::vector<std::string> warningsIn(const std::string& log) {
    std::vector<std::string> warnings;
    for (const std::string& line : linesOf(log)) {
        const Message message = parseMessage(line);
        if (message.found && message.severity == "WARNING")
            warnings.push_back(message.text);
    }
    return warnings;
}

} // namespace vostrel::cli
