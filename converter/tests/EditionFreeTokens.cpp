#include "EditionFreeTokens.h"

#include <cctype>
#include <set>

namespace vostrel::test {

namespace {

const std::set<std::string> editionRanges = {"text",    "fermata", "trill", "mord",     "turn", "accent",
                                             "marcato", "ten",     "stacc", "harmonic", "acc"};
const std::set<std::string> editionTags = {"tempo",    "intens", "text",       "crescBegin", "crescEnd",
                                           "dimBegin", "dimEnd", "breathMark", "voltaBegin", "voltaEnd"};
const std::set<std::string> barTags = {"repeatEnd", "repeatBegin", "doubleBar", "endBar"};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One tag from text[at] (its backslash): the name, an id after ":", parameters in "<...>" (quoted
// texts read with their escapes) and whether a "(" opens a range. Returns the position after it.
std::size_t readTag(const std::string& text, std::size_t at, std::string& name, std::string& token,
                    bool& range) {
    const std::size_t start = at++;
    while (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at])))
        ++at;
    name = text.substr(start + 1, at - start - 1);
    if (at < text.size() && text[at] == ':') {
        ++at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
    }
    std::size_t next = at;
    while (next < text.size() && isBlank(text[next]))
        ++next;
    if (next < text.size() && text[next] == '<') {
        bool quoted = false;
        for (++next; next < text.size() && (quoted || text[next] != '>'); ++next) {
            if (text[next] == '\\' && quoted)
                ++next;
            else if (text[next] == '"')
                quoted = !quoted;
        }
        at = next + 1;
        next = at;
        while (next < text.size() && isBlank(text[next]))
            ++next;
    }
    range = next < text.size() && text[next] == '(';
    token = text.substr(start, at - start);
    return range ? next + 1 : at;
}

} // namespace

std::vector<std::string> editionFreeTokens(const std::string& gmn) {
    std::vector<std::string> tokens;
    // For each open range: true when it is the edition's, so that its ")" is left out too.
    std::vector<bool> ranges;
    bool afterRepeatEnd = false;
    std::size_t at = 0;
    while (at < gmn.size()) {
        const char c = gmn[at];
        if (isBlank(c)) {
            ++at;
        } else if (c == '%') {
            while (at < gmn.size() && gmn[at] != '\n')
                ++at;
        } else if (c == '\\') {
            std::string name;
            std::string token;
            bool range = false;
            at = readTag(gmn, at, name, token, range);
            const bool repeatEnd = afterRepeatEnd;
            afterRepeatEnd = false;
            if (range) {
                const bool edition = editionRanges.count(name) != 0;
                ranges.push_back(edition);
                if (!edition)
                    tokens.push_back(token + "(");
            } else if (barTags.count(name) != 0) {
                // ":|:" is the pair repeatEnd, repeatBegin: one bar line.
                if (!(repeatEnd && name == "repeatBegin"))
                    tokens.push_back("|");
                afterRepeatEnd = name == "repeatEnd";
            } else if (editionTags.count(name) == 0 &&
                       !(name == "staff" && token.find(",dy=") != std::string::npos)) {
                // A staff tag with a distance (room for figures) is the edition's too.
                tokens.push_back(token);
            }
        } else if (c == ')') {
            ++at;
            const bool edition = !ranges.empty() && ranges.back();
            if (!ranges.empty())
                ranges.pop_back();
            if (!edition)
                tokens.push_back(")");
        } else if (c == ',' || c == '{' || c == '}' || c == '[' || c == ']' || c == '|') {
            tokens.push_back(std::string(1, c));
            ++at;
            afterRepeatEnd = false;
        } else {
            const std::size_t start = at;
            while (at < gmn.size() && !isBlank(gmn[at]) &&
                   std::string(",{}[]|()\\").find(gmn[at]) == std::string::npos)
                ++at;
            tokens.push_back(gmn.substr(start, at - start));
            afterRepeatEnd = false;
        }
    }
    return tokens;
}

} // namespace vostrel::test
