#include "LyricText.h"

#include "ExportOptions.h"

#include <cstdio>

namespace kelvane {

namespace {

// A backslash joins the character after it into an escape: a run of backslashes in front of a
// quote or at the end of the text would swallow the quote that must follow, so such runs are
// escaped as well.
bool needsEscape(const char* character) {
    if (*character != '\\') {
        return *character == '"';
    }
    while (*character == '\\') {
        ++character;
    }
    return *character == '"' || *character == '\0';
}

// The syllable with each double quote, and each backslash of a run in front of one or at the end,
// escaped; a syllable of the host's 256-byte buffer, doubled at worst, always fits.
void escapeQuotes(const char* syllable, char* escaped) {
    for (; *syllable != '\0'; ++syllable) {
        if (needsEscape(syllable)) {
            *escaped++ = '\\';
        }
        *escaped++ = *syllable;
    }
    *escaped = '\0';
}

} // namespace

void writeLyricOpening(TextOutput& output, const Syllable& syllable, const char* dyText,
                       const char* fontSizeText) {
    // Offset and size (each cut at its 12-byte buffer) follow a known syllable only.
    char attributes[2 * lyricTextCapacity + 16] = "";
    if (syllable.known) {
        std::snprintf(attributes, sizeof attributes, ", dy=%.*shs, fsize=%.*spt", lyricTextCapacity - 1,
                      dyText, lyricTextCapacity - 1, fontSizeText);
    }
    char escaped[2 * FINALE_LYRIC_TEXT_CAPACITY];
    escapeQuotes(syllable.text, escaped);
    output.writeFormatted("%s\\lyrics<\"%s\"%s>( ", syllable.known ? "" : " (* unknown lyrictype*) ", escaped,
                          attributes);
}

} // namespace kelvane
