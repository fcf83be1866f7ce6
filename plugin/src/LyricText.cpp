#include "LyricText.h"

#include "ExportOptions.h"
#include "HostRecords.h"
#include "kelvane/FinaleHostApi.h"

#include <cstdint>
#include <cstdio>

namespace kelvane {

namespace {

const std::uint32_t lyricTags[] = {FINALE_TAG_LYRIC_FIRST, FINALE_TAG_LYRIC_SECOND, FINALE_TAG_LYRIC_THIRD};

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
// escaped;
// a syllable of the host's 256-byte buffer, doubled at worst, always fits.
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

bool formatLyric(const unsigned char* entry, const char* dyText, const char* fontSizeText,
                 TextBuffer& buffer) {
    if ((readUint32(entry, FINALE_ENTRY_EF) & FINALE_EF_LYRIC) == 0) {
        return false;
    }
    unsigned char key[FINALE_LYRIC_KEY_SIZE] = {};
    writeInt32(key, 0, readInt32(entry, FINALE_ENTRY_NUMBER));
    unsigned char assignment[FINALE_LYRIC_ASSIGNMENT_SIZE] = {};
    for (const std::uint32_t tag : lyricTags) {
        std::int32_t size = FINALE_LYRIC_ASSIGNMENT_SIZE;
        if (HostLoadRecord(tag, key, assignment, &size, FINALE_INTERFACE_VERSION) == 0) {
            continue;
        }
        char syllable[FINALE_LYRIC_TEXT_CAPACITY] = {};
        std::int32_t zero = 0;
        HostLoadText(tag, readInt16(assignment, FINALE_LYRIC_TEXT_ID1),
                     readInt16(assignment, FINALE_LYRIC_TEXT_ID2), syllable, FINALE_LYRIC_TEXT_CAPACITY,
                     &zero, 0, 0, 0, FINALE_INTERFACE_VERSION);
        // A host that fills the whole buffer without a NUL still gets a bounded syllable.
        syllable[FINALE_LYRIC_TEXT_CAPACITY - 1] = '\0';
        char escaped[2 * FINALE_LYRIC_TEXT_CAPACITY];
        escapeQuotes(syllable, escaped);
        std::snprintf(buffer, sizeof buffer, "\\lyrics<\"%s\", dy=%.*shs, fsize=%.*spt>( ", escaped,
                      lyricTextCapacity - 1, dyText, lyricTextCapacity - 1, fontSizeText);
        return true;
    }
    std::snprintf(buffer, sizeof buffer, " (* unknown lyrictype*) \\lyrics<\"\">( ");
    return true;
}

} // namespace kelvane
