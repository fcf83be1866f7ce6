#pragma once

#include "TextOutput.h"
#include "kelvane/FinaleHostApi.h"

namespace kelvane {

// The syllable of an entry's lyric, as the host holds it.
struct Syllable {
    bool known = false;                         // false: none of the lyric tags answered
    char text[FINALE_LYRIC_TEXT_CAPACITY] = {}; // NUL-terminated; empty when not known
};

// The texts that every lyrics tag of an export carries, as the user typed them (NUL-terminated
// within 12 bytes; not owned, alive for the export).
struct LyricTexts {
    const char* dyText;
    const char* fontSizeText;
};

// Writes the opening of the lyrics tag of syllable ('\lyrics<"la", dy=0hs, fsize=12pt>( '), or of
// an empty lyrics tag behind a comment when the syllable is not known. Each double quote of the
// syllable is written as \"; dyText and fontSizeText (NUL-terminated within 12 bytes) are used as
// typed.
void writeLyricOpening(TextOutput& output, const Syllable& syllable, const char* dyText,
                       const char* fontSizeText);

} // namespace kelvane
