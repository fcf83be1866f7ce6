#include "ScoreAssembly.h"

#include "MuseDataHeader.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace vostrel::cli {

namespace {

constexpr std::string_view kStaffTag = "\\staff<";

// A tag with a text argument; GUIDO texts cannot hold a double quote or a line end.
std::string textTag(std::string_view name, std::string_view value) {
    if (value.empty())
        return {};
    std::string text(value);
    for (char& c : text) {
        if (c == '"')
            c = '\'';
        else if (static_cast<unsigned char>(c) < ' ')
            c = ' ';
    }
    return " \\" + std::string(name) + "<\"" + text + "\">";
}

// Copies the sequences of one part's document (what stands between its outer braces), with its staff
// numbers moved by an offset and the given tags placed at the start of its first sequence, after
// that sequence's staff tag.
class PartCopy {
public:
    PartCopy(std::string_view document, int staffOffset, std::string tags)
        : text_(document), staffOffset_(staffOffset), tags_(std::move(tags)) {}

    // The copied sequences from the text after the "{" to the last sequence's "]", or an empty text
    // when the document holds none.
    std::string sequences() {
        skipToDocument();
        int depth = 0;
        while (at_ < text_.size() && !(depth == 0 && text_[at_] == '}')) {
            const char c = text_[at_];
            if (c == '[') {
                ++depth;
                copy(1);
                placeTags();
            } else if (c == ']') {
                --depth;
                copy(1);
                if (depth == 0)
                    lastSequenceEnd_ = out_.size();
            } else {
                copyItem();
            }
        }
        return out_.substr(0, lastSequenceEnd_);
    }

    // The highest staff number written for the part, at least 1.
    int highestStaff() const { return highestStaff_; }

private:
    // Before the document's "{" only comments and blanks stand.
    void skipToDocument() {
        while (at_ < text_.size() && text_[at_] != '{') {
            const std::size_t before = out_.size();
            copyItem();
            out_.resize(before);
        }
        ++at_;
    }

    // One comment, text, staff tag or other character.
    void copyItem() {
        if (text_[at_] == '%')
            copyThrough("\n");
        else if (text_.compare(at_, 2, "(*") == 0)
            copyThrough("*)");
        else if (text_[at_] == '"')
            copyQuoted();
        else if (text_.compare(at_, kStaffTag.size(), kStaffTag) == 0)
            copyStaff();
        else
            copyPlainText();
    }

    // Up to the next character that may begin a comment, text, tag, sequence or document brace.
    void copyPlainText() {
        std::size_t next = at_ + 1;
        while (next < text_.size() && !beginsItem(text_[next]))
            ++next;
        copy(next - at_);
    }

    static bool beginsItem(char c) {
        switch (c) {
        case '%':
        case '(':
        case '"':
        case '\\':
        case '[':
        case ']':
        case '{':
        case '}':
            return true;
        default:
            return false;
        }
    }

    void copy(std::size_t count) {
        out_.append(text_.substr(at_, count));
        at_ += count;
    }

    void copyThrough(std::string_view end) {
        const std::size_t found = text_.find(end, at_ + 1);
        copy(found == std::string_view::npos ? text_.size() - at_ : found + end.size() - at_);
    }

    void copyQuoted() {
        const std::size_t close = text_.find('"', at_ + 1);
        copy(close == std::string_view::npos ? text_.size() - at_ : close + 1 - at_);
    }

    void copyStaff() {
        const std::size_t digits = at_ + kStaffTag.size();
        const std::size_t close = text_.find_first_not_of("0123456789", digits);
        if (close == digits || close == std::string_view::npos || text_[close] != '>') {
            copy(kStaffTag.size());
            return;
        }
        const int staff = std::stoi(std::string(text_.substr(digits, close - digits))) + staffOffset_;
        highestStaff_ = std::max(highestStaff_, staff - staffOffset_);
        out_ += std::string(kStaffTag) + std::to_string(staff) + ">";
        at_ = close + 1;
    }

    // The tags go after the sequence's leading staff tag, so that they belong to the part's staff.
    void placeTags() {
        if (tags_.empty())
            return;
        const std::size_t next = text_.find_first_not_of(" \t\r\n", at_);
        if (next != std::string_view::npos && text_.compare(next, kStaffTag.size(), kStaffTag) == 0) {
            copy(next - at_);
            copyStaff();
        }
        out_ += tags_;
        tags_.clear();
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int staffOffset_;
    std::string tags_;
    std::string out_;
    std::size_t lastSequenceEnd_ = 0;
    int highestStaff_ = 1;
};

} // namespace

std::string assembleScore(const std::vector<ScorePart>& parts, const std::string& title,
                          const std::string& composer) {
    std::string score = "{";
    std::string scoreTags = textTag("title", title) + textTag("composer", composer);
    int staffOffset = 0;
    bool first = true;
    for (const ScorePart& part : parts) {
        PartCopy copy(part.guido, staffOffset, scoreTags + textTag("instr", part.instrument));
        const std::string sequences = copy.sequences();
        if (sequences.empty())
            continue;
        score += (first ? "" : ",") + sequences;
        first = false;
        scoreTags.clear();
        staffOffset += copy.highestStaff();
    }
    return score + "\n}\n";
}

std::string assembleScore(const std::vector<ConvertedPart>& parts) {
    std::vector<ScorePart> scoreParts;
    std::string title;
    std::string composer;
    for (const ConvertedPart& part : parts) {
        const MuseDataHeader header = readMuseDataHeader(part.museData);
        scoreParts.push_back({part.guido, header.partName});
        if (title.empty())
            title = header.title();
        if (composer.empty())
            composer = header.composer();
    }
    return assembleScore(scoreParts, title, composer);
}

} // namespace vostrel::cli
