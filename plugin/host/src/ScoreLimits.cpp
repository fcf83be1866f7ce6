#include "ScoreLimits.h"

namespace kelvane::host {

namespace {

constexpr std::size_t bytesPerMarkup = 6;
constexpr std::size_t markupAllowance = std::size_t{1} << 19;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Elements, attributes and pieces of text other than blanks: the nodes of the text's XML tree, or
// more where the text is not well formed (each "<" that may open an element, each "=" inside a tag
// outside quotes).
std::size_t markupCount(const std::string& text) {
    std::size_t count = 0;
    bool inTag = false;
    bool pieceOfText = false;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (inTag) {
            if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                ++count;
            } else if (c == '>') {
                inTag = false;
            }
        } else if (c == '<') {
            inTag = true;
            pieceOfText = false;
            const char next = i + 1 < text.size() ? text[i + 1] : '/';
            count += next != '/' && next != '?' ? 1 : 0;
        } else if (!pieceOfText && !isSpace(c)) {
            pieceOfText = true;
            ++count;
        }
    }
    return count;
}

} // namespace

std::optional<std::string> markupBeyondLimit(const std::string& text) {
    const std::size_t count = markupCount(text);
    const std::size_t most = text.size() / bytesPerMarkup + markupAllowance;
    if (count <= most) {
        return std::nullopt;
    }
    return std::to_string(count) + " elements, attributes and pieces of text in " +
           std::to_string(text.size()) + " bytes are more than the host reads (one for every " +
           std::to_string(bytesPerMarkup) + " bytes and " + std::to_string(markupAllowance) + " more)";
}

} // namespace kelvane::host
