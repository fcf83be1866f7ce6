#include "MuseDataHeader.h"

namespace vostrel::cli {

namespace {

std::string_view withoutTrailingBlanks(std::string_view text) {
    const std::size_t end = text.find_last_not_of(" \t\r");
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view withoutLeadingBlanks(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    return begin == std::string_view::npos ? std::string_view() : text.substr(begin);
}

// Joins the texts that are not empty with the separator.
std::string joined(std::string_view first, std::string_view separator, std::string_view second) {
    if (first.empty() || second.empty())
        return std::string(first.empty() ? second : first);
    return std::string(first) + std::string(separator) + std::string(second);
}

// Adds a "@@@KEY: value" line to the records; other "@" lines are comments.
void readReferenceRecord(std::string_view line, std::map<std::string, std::string>& reference) {
    if (line.substr(0, 3) != "@@@")
        return;
    line.remove_prefix(3);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return;
    reference.emplace(std::string(line.substr(0, colon)),
                      std::string(withoutLeadingBlanks(line.substr(colon + 1))));
}

// Reads every "@@@KEY: value" line of a text.
void readReferenceRecords(std::string_view text, std::map<std::string, std::string>& reference) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        readReferenceRecord(withoutTrailingBlanks(text.substr(0, end)), reference);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

} // namespace

MuseDataHeader readMuseDataHeader(std::string_view text, std::string_view trailer) {
    MuseDataHeader header;
    std::string* const kept[] = {&header.workTitle, &header.movementTitle, &header.partName};
    constexpr int firstKeptLine = 7;
    constexpr int linesInHeader = 11;
    int headerLine = 0;
    bool inComment = false;
    while (!text.empty() && headerLine < linesInHeader) {
        const std::size_t end = text.find('\n');
        const std::string_view line = withoutTrailingBlanks(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.substr(0, 1) == "&") {
            inComment = !inComment;
        } else if (!inComment && line.substr(0, 1) == "@") {
            readReferenceRecord(line, header.reference);
        } else if (!inComment) {
            ++headerLine;
            if (headerLine >= firstKeptLine && headerLine < firstKeptLine + 3)
                *kept[headerLine - firstKeptLine] = std::string(line);
        }
    }
    readReferenceRecords(trailer, header.reference);
    return header;
}

bool endsLikeMuseData(std::string_view text) {
    bool inComment = false;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.substr(0, 1) == "&")
            inComment = !inComment;
        else if (!inComment && (line.substr(0, 4) == "/END" || line.substr(0, 5) == "/FINE"))
            return true;
    }
    return false;
}

std::string MuseDataHeader::title() const {
    const auto value = [this](const std::string& key) {
        const auto found = reference.find(key);
        return found == reference.end() ? std::string() : found->second;
    };
    std::string pattern = value("title");
    if (pattern.empty() && (!value("OPR").empty() || !value("OTL").empty()))
        pattern = joined(value("OPR"), ", ", value("OTL"));
    if (pattern.empty())
        pattern = joined(workTitle, ", ", movementTitle);
    std::string title;
    for (std::size_t at = 0; at < pattern.size();) {
        const std::size_t close = pattern.find('}', at);
        if (pattern.compare(at, 2, "@{") == 0 && close != std::string::npos) {
            title += value(pattern.substr(at + 2, close - at - 2));
            at = close + 1;
        } else {
            title += pattern[at++];
        }
    }
    return title;
}

std::string MuseDataHeader::composer() const {
    const auto found = reference.find("COM");
    return found == reference.end() ? std::string() : found->second;
}

} // namespace vostrel::cli
