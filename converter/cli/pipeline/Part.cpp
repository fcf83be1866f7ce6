#include "Part.h"

#include "MultiPartFile.h"
#include "MuseDataHeader.h"
#include "files/PathText.h"

namespace vostrel::cli {

std::string Part::label() const {
    const std::string name = readMuseDataHeader(text).partName;
    return "part " + std::to_string(number) + (name.empty() ? "" : " (" + name + ")");
}

std::string sourceName(const std::string& path) {
    return path == standardStreamName ? "standard input" : path;
}

std::vector<Part> partsOf(const std::string& path, const std::string* text, Cutting cutting,
                          std::size_t firstNumber) {
    Part part;
    part.path = path;
    part.source = sourceName(path);
    part.number = firstNumber;
    // A text without "/eof" is one part: only a text with one is cut line by line.
    const bool mayHoldParts =
        text != nullptr && (cutting == Cutting::always ||
                            (cutting == Cutting::multiPartFiles && text->find("/eof") != std::string::npos));
    const std::vector<std::string_view> pieces =
        mayHoldParts ? splitMultiPartFile(*text) : std::vector<std::string_view>();
    if (cutting != Cutting::always && pieces.size() < 2) {
        part.whole = true;
        part.readByLibrary = path != standardStreamName;
        part.textRead = text != nullptr;
        part.text = part.textRead ? std::string_view(*text) : std::string_view();
        return {part};
    }
    std::vector<Part> parts;
    part.trailer = multiPartTrailer(*text);
    part.textRead = true;
    for (const std::string_view piece : pieces) {
        part.text = piece;
        part.lineOffset = firstLineOf(*text, piece) - 1;
        parts.push_back(part);
        ++part.number;
    }
    return parts;
}

} // namespace vostrel::cli
