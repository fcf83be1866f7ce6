#include "ConversionLog.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace vostrel::cli {

namespace {

struct Message {
    std::string_view severity;
    int line = 0;
    int column = 0;
    std::string_view text;
};

// What separates the words of a message's head, as for a stream in the classic locale.
bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Where the first character at or after `at` that is (or is not) white space stands; the end of the
// text when there is none. Plain loops: these run over every line of every log.
std::size_t findSpace(std::string_view text, std::size_t at, bool space) {
    while (at < text.size() && isSpace(text[at]) != space)
        ++at;
    return at;
}

// The word that begins after white space at `at`, which is moved past it; empty at the end.
std::string_view nextWord(std::string_view text, std::size_t& at) {
    const std::size_t start = findSpace(text, at, false);
    at = findSpace(text, start, true);
    return text.substr(start, at - start);
}

// Reads the number that begins after white space at `at`, moved past its digits; false (and the number
// 0) when no number begins there.
bool readNumber(std::string_view text, std::size_t& at, int& number) {
    const std::size_t start = findSpace(text, at, false);
    const char* end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data() + start, end, number);
    if (read.ec != std::errc()) {
        number = 0;
        return false;
    }
    at = static_cast<std::size_t>(read.ptr - text.data());
    return true;
}

// Reads "SEVERITY[ near line N[ column M]]:text"; none for any other line. The head is looked at
// word by word: this runs for every line of every log.
std::optional<Message> parseMessage(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string_view head = line.substr(0, colon);
    std::size_t at = 0;
    Message message;
    message.severity = nextWord(head, at);
    if (message.severity != "ERROR" && message.severity != "WARNING" && message.severity != "INFORMATION")
        return std::nullopt;
    for (std::string_view word = nextWord(head, at); !word.empty(); word = nextWord(head, at)) {
        if ((word == "line" && !readNumber(head, at, message.line)) ||
            (word == "column" && !readNumber(head, at, message.column)))
            break;
    }
    message.text = line.substr(colon + 1);
    return message;
}

// The messages of the log, in order; its lines end in LF or CR LF.
std::vector<Message> messagesOf(std::string_view log) {
    std::vector<Message> messages;
    for (std::size_t start = 0; start < log.size();) {
        const std::size_t end = std::min(log.find('\n', start), log.size());
        std::string_view line = log.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (std::optional<Message> message = parseMessage(line))
            messages.push_back(*message);
        start = end + 1;
    }
    return messages;
}

// The message as a problem in the file, its line moved on by lineOffset.
Problem placed(const Message& message, const std::string& file, int lineOffset) {
    return Problem{file, message.line > 0 ? message.line + lineOffset : 0, message.column,
                   std::string(message.text)};
}

} // namespace

std::string renameInLog(std::string log, const std::string& prefix, const std::string& from,
                        const std::string& to) {
    const std::string line = prefix + from;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
        const std::size_t end = at + line.size();
        // The library writes its log in text mode: on Windows its lines end in CR LF.
        const bool wholeLine =
            (at == 0 || log[at - 1] == '\n') && (end == log.size() || log[end] == '\n' || log[end] == '\r');
        if (wholeLine) {
            log.replace(at + prefix.size(), from.size(), to);
            break;
        }
    }
    return log;
}

std::optional<Problem> lastErrorIn(const std::string& log, const std::string& file, int lineOffset) {
    std::optional<Problem> problem;
    for (const Message& message : messagesOf(log)) {
        if (message.severity == "ERROR")
            problem = placed(message, file, lineOffset);
    }
    return problem;
}

std::vector<Problem> warningsAt(const std::string& log, const std::string& file, int lineOffset) {
    std::vector<Problem> warnings;
    for (const Message& message : messagesOf(log)) {
        if (message.severity == "WARNING")
            warnings.push_back(placed(message, file, lineOffset));
    }
    return warnings;
}

std::vector<std::string> warningsIn(const std::string& log) {
    std::vector<std::string> warnings;
    for (const Message& message : messagesOf(log)) {
        if (message.severity == "WARNING")
            warnings.emplace_back(message.text);
    }
    return warnings;
}

} // namespace vostrel::cli
