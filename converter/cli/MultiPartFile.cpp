#include "MultiPartFile.h"

#include <algorithm>

namespace {

// A line without its line end: the line feed and a carriage return right before it.
std::string_view lineText(std::string_view line) {
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// MuseData lines are read as 80 blank-padded columns, so blanks after a marker do not change it.
bool isMarkerLine(std::string_view line, std::string_view marker) {
    const std::string_view text = lineText(line);
    return text.substr(0, marker.size()) == marker &&
           text.find_first_not_of(' ', marker.size()) == std::string_view::npos;
}

bool isBlank(std::string_view part) {
    return part.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The lines of the text, each with its line end; the last one may have none.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

} // namespace

std::vector<std::string_view> splitMultiPartFile(std::string_view text) {
    std::vector<std::string_view> lines = linesOf(text);
    while (!lines.empty() && isMarkerLine(lines.back(), "//"))
        lines.pop_back();
    std::vector<std::string_view> parts;
    // Every line is a view into the text, so a part is the stretch from its first line to the end of
    // its last.
    const char* partBegin = text.data();
    const auto endPart = [&](const char* partEnd) {
        const std::string_view part(partBegin, static_cast<std::size_t>(partEnd - partBegin));
        if (!isBlank(part))
            parts.push_back(part);
    };
    for (std::string_view line : lines) {
        if (isMarkerLine(line, "/eof")) {
            endPart(line.data());
            partBegin = line.data() + line.size();
        }
    }
    endPart(lines.empty() ? partBegin : lines.back().data() + lines.back().size());
    return parts;
}

int firstLineOf(std::string_view text, std::string_view part) {
    const auto begin = text.begin() + (part.data() - text.data());
    return 1 + static_cast<int>(std::count(text.begin(), begin, '\n'));
}
