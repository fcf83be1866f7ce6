#include "ScoreAssembly.h"

#include "MuseDataHeader.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace vostrel::cli {

namespace {

constexpr std::string_view staffTag = "\\staff<";
constexpr std::string_view tempoTag = "\\tempo<";

// A text as a GUIDO text argument, which cannot hold a double quote or a line end.
std::string textArgument(std::string_view value) {
    std::string text(value);
    for (char& c : text) {
        if (c == '"')
            c = '\'';
        else if (static_cast<unsigned char>(c) < ' ')
            c = ' ';
    }
    return text;
}

// A tag with a text argument.
std::string textTag(std::string_view name, std::string_view value) {
    if (value.empty())
        return {};
    return " \\" + std::string(name) + "<\"" + textArgument(value) + "\">";
}

// The length of a staff tag with a distance at the start of the text ("\staff<4,dy=16hs>"), 0 for
// any other text.
std::size_t staffDistanceTagLength(std::string_view text) {
    if (text.substr(0, staffTag.size()) != staffTag)
        return 0;
    const std::size_t comma = text.find_first_not_of("0123456789", staffTag.size());
    if (comma == staffTag.size() || comma == std::string_view::npos || text[comma] != ',')
        return 0;
    const std::size_t close = text.find('>', comma);
    return close == std::string_view::npos ? 0 : close + 1;
}

// The distance of the first staff tag with one in a GUIDO text ("dy=16hs"), empty when none has.
std::string staffDistanceIn(std::string_view guido) {
    for (std::size_t at = guido.find(staffTag); at != std::string_view::npos;
         at = guido.find(staffTag, at + 1)) {
        const std::size_t length = staffDistanceTagLength(guido.substr(at));
        if (length != 0) {
            const std::string_view tag = guido.substr(at, length);
            return std::string(tag.substr(tag.find(',') + 1, tag.size() - tag.find(',') - 2));
        }
    }
    return {};
}

// The engine draws a title at 24 points, inside a page of 17 cm between its margins (482 points);
// a character of its text font takes up to 0.55 of the size.
constexpr double titleWidth = 482;
constexpr double characterWidth = 0.55;
constexpr int titleSize = 24;
constexpr int smallestTitleSize = 14;

// The room below a staff with figures that another staff follows: the engine spaces the staves of a
// system without the texts below them, and the next staff's notes may stand above it on two ledger
// lines.
constexpr std::string_view roomBelowFigures = "dy=22hs";

bool titleFits(std::size_t characters, int size) {
    return static_cast<double>(characters) * characterWidth * size <= titleWidth;
}

// Copies the sequences of one part's document (what stands between its outer braces), with its staff
// numbers moved by an offset and the given tags placed at the start of its first sequence, after
// that sequence's staff tag.
class PartCopy {
public:
    // Without keepTempo, the part's tempo tags are left out. With roomBelow, the part's staff tags with
    // a distance are kept, with that distance; without it they are left out.
    PartCopy(std::string_view document, int staffOffset, std::string tags, bool keepTempo,
             std::string_view roomBelow = {})
        : text_(document), staffOffset_(staffOffset), tags_(std::move(tags)), keepTempo_(keepTempo),
          roomBelow_(roomBelow) {}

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

    // One comment, text, staff tag or other character; a staff tag with a distance, and a tempo tag
    // that is not kept, are left out with the blank after them.
    void copyItem() {
        const std::string_view rest = text_.substr(at_);
        if (const std::size_t distance = staffDistanceTagLength(rest); distance != 0)
            copyStaffDistance(distance);
        else if (!keepTempo_ && rest.substr(0, tempoTag.size()) == tempoTag)
            skipTempo();
        else if (text_[at_] == '%')
            copyThrough("\n");
        else if (text_.compare(at_, 2, "(*") == 0)
            copyThrough("*)");
        else if (text_[at_] == '"')
            copyQuoted();
        else if (text_.compare(at_, staffTag.size(), staffTag) == 0)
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

    void skip(std::size_t count) {
        at_ += count;
        if (at_ < text_.size() && text_[at_] == ' ')
            ++at_;
    }

    // A tempo tag: its quoted text may hold a ">".
    void skipTempo() {
        const std::size_t open = at_ + tempoTag.size();
        const std::size_t close =
            text_.size() > open && text_[open] == '"' ? text_.find('"', open + 1) : open;
        const std::size_t end =
            close == std::string_view::npos ? std::string_view::npos : text_.find('>', close);
        skip(end == std::string_view::npos ? text_.size() - at_ : end + 1 - at_);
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
        const std::size_t digits = at_ + staffTag.size();
        const std::size_t close = text_.find_first_not_of("0123456789", digits);
        if (close == digits || close == std::string_view::npos || text_[close] != '>') {
            copy(staffTag.size());
            return;
        }
        const int staff = std::stoi(std::string(text_.substr(digits, close - digits))) + staffOffset_;
        highestStaff_ = std::max(highestStaff_, staff - staffOffset_);
        out_ += std::string(staffTag) + std::to_string(staff) + ">";
        at_ = close + 1;
    }

    // A staff tag with a distance, of the given length: with the room below the staff, or left out.
    void copyStaffDistance(std::size_t length) {
        if (!roomBelow_.empty()) {
            const std::size_t digits = at_ + staffTag.size();
            const int staff =
                std::stoi(std::string(text_.substr(digits, text_.find(',', digits) - digits))) + staffOffset_;
            out_ += std::string(staffTag) + std::to_string(staff) + "," + std::string(roomBelow_) + "> ";
        }
        skip(length);
    }

    // The tags go after the sequence's leading staff tag, so that they belong to the part's staff.
    void placeTags() {
        if (tags_.empty())
            return;
        const std::size_t next = text_.find_first_not_of(" \t\r\n", at_);
        if (next != std::string_view::npos && text_.compare(next, staffTag.size(), staffTag) == 0) {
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
    bool keepTempo_;
    std::string_view roomBelow_;
    std::string out_;
    std::size_t lastSequenceEnd_ = 0;
    int highestStaff_ = 1;
};

} // namespace

std::string titleTag(const std::string& title) {
    if (title.empty())
        return {};
    std::string text = textArgument(title);
    if (titleFits(text.size(), titleSize))
        return " \\title<\"" + text + "\">";
    int size = titleSize - 1;
    while (size > smallestTitleSize && !titleFits(text.size(), size))
        --size;
    if (!titleFits(text.size(), size)) {
        // As many words as fit with an ellipsis after them (at least the first word's beginning).
        std::string shortened;
        std::size_t wordEnd = text.find(' ');
        while (wordEnd != std::string::npos && titleFits(wordEnd + 3, size)) {
            shortened = text.substr(0, wordEnd);
            wordEnd = text.find(' ', wordEnd + 1);
        }
        if (shortened.empty())
            shortened = text.substr(0, static_cast<std::size_t>(titleWidth / (characterWidth * size)) - 3);
        while (!shortened.empty() &&
               (shortened.back() == ',' || shortened.back() == ':' || shortened.back() == ';'))
            shortened.pop_back();
        text = shortened + "...";
    }
    return " \\title<\"" + text + "\",fsize=" + std::to_string(size) + "pt>";
}

std::string assembleScore(const std::vector<ScorePart>& parts, const std::string& title,
                          const std::string& composer) {
    std::string score = "{";
    std::string scoreTags = titleTag(title) + textTag("composer", composer);
    for (const ScorePart& part : parts) {
        const std::string distance = staffDistanceIn(part.guido);
        if (!distance.empty()) {
            scoreTags += " \\staff<1," + distance + ">";
            break;
        }
    }
    // The last part with music has no staff below it.
    std::size_t lastWithMusic = parts.size();
    while (lastWithMusic > 0 && PartCopy(parts[lastWithMusic - 1].guido, 0, {}, false).sequences().empty())
        --lastWithMusic;
    int staffOffset = 0;
    bool first = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const ScorePart& part = parts[i];
        PartCopy copy(part.guido, staffOffset, scoreTags + textTag("instr", part.instrument), first,
                      i + 1 < lastWithMusic ? roomBelowFigures : std::string_view());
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
        const MuseDataHeader header = readMuseDataHeader(part.museData, part.trailer);
        scoreParts.push_back({part.guido, header.partName});
        if (title.empty())
            title = header.title();
        if (composer.empty())
            composer = header.composer();
    }
    return assembleScore(scoreParts, title, composer);
}

} // namespace vostrel::cli
