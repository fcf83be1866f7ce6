#include "MultiPartFile.h"

#include <algorithm>

namespace vostrel::cli {

namespace {

// Where the first line of the text ends: its first CR or LF, or the end of the text. A plain loop:
// find_first_of looks up every character in the set, and this runs over every byte of every file.
std::size_t lineEnd(std::string_view text) {
    const auto end = std::find_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
    return static_cast<std::size_t>(end - text.begin());
}

// The length of the line that starts the text, with its line end: LF, CR LF, or a CR alone, as the
// converter reads them.
std::size_t lineLength(std::string_view text) {
    const std::size_t end = lineEnd(text);
    if (end == text.size())
        return text.size();
    const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    return end + (crLf ? 2 : 1);
}

// A line without its line end.
std::string_view lineText(std::string_view line) {
    return line.substr(0, lineEnd(line));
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
        const std::size_t length = lineLength(text);
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

// The number of lines before the trailer: the lines after the final "//" line, when none of them is a
// line "/eof" (which would make that "//" line part of a part); all lines when there is none.
std::size_t linesBeforeTrailer(const std::vector<std::string_view>& lines) {
    for (std::size_t i = lines.size(); i > 0; --i) {
        if (isMarkerLine(lines[i - 1], "/eof"))
            return lines.size();
        if (isMarkerLine(lines[i - 1], "//"))
            return i - 1;
    }
    return lines.size();
}

} // namespace

std::string_view multiPartTrailer(std::string_view text) {
    const std::vector<std::string_view> lines = linesOf(text);
    const std::size_t before = linesBeforeTrailer(lines);
    if (before == lines.size())
        return {};
    const std::string_view marker = lines[before];
    return text.substr(static_cast<std::size_t>(marker.data() + marker.size() - text.data()));
}

std::vector<std::string_view> splitMultiPartFile(std::string_view text) {
    std::vector<std::string_view> lines = linesOf(text);
    lines.resize(linesBeforeTrailer(lines));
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
    text = text.substr(0, static_cast<std::size_t>(part.data() - text.data()));
    int line = 1;
    for (; !text.empty(); ++line)
        text.remove_prefix(lineLength(text));
    return line;
}

} // namespace vostrel::cli
