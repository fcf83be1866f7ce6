/*
 * Defines the shared export options and resets their lyric texts, copying each literal with its
 * NUL.
 */
#include "ExportOptions.h"

#include <cstring>

namespace kelvane {

ExportOptions exportOptions;

void ExportOptions::resetLyricTexts() {
    std::memcpy(fontSizeText, "12", sizeof "12");
    std::memcpy(dyText, "0", sizeof "0");
}

} // namespace kelvane
