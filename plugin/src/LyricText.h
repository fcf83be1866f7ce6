#pragma once

#include "TextBuffer.h"

namespace kelvane {

// When the Entry (146 host-owned bytes) carries a lyric, writes the opening of its lyrics tag
// ('\lyrics<"la", dy=0hs, fsize=12pt>( ') into buffer and returns true; otherwise returns false
// and leaves buffer alone. Each double quote of the syllable is written as \"; dyText and
// fontSizeText (NUL-terminated within 12 bytes) are used as typed.
bool formatLyric(const unsigned char* entry, const char* dyText, const char* fontSizeText,
                 TextBuffer& buffer);

} // namespace kelvane
