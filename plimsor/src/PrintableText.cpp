#include "PrintableText.h"

#include <cstddef>
#include <cstdio>

namespace plim {

namespace {

// Length of the well-formed UTF-8 character of two or more bytes at `at` that is not a C1 control
// character, or 0.
std::size_t printableCharacterLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned char lead = byte(at);
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t index = at + 1; index < at + length; ++index)
        if ((byte(index) & 0xC0) != 0x80)
            return 0;
    unsigned long code = lead & (0x7F >> length);
    for (std::size_t index = at + 1; index < at + length; ++index)
        code = (code << 6) | (byte(index) & 0x3F);
    // Overlong forms, surrogates, code points beyond Unicode and C1 controls are not text.
    const unsigned long smallest[] = {0, 0, 0xA0, 0x800, 0x10000};
    const bool wellFormed =
        code >= smallest[length] && !(code >= 0xD800 && code <= 0xDFFF) && code <= 0x10FFFF;
    return wellFormed ? length : 0;
}

} // namespace

std::string printableText(const std::string& text) {
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += text[at++];
            continue;
        }
        const std::size_t length = byte >= 0x80 ? printableCharacterLength(text, at) : 0;
        if (length > 0) {
            shown.append(text, at, length);
            at += length;
            continue;
        }
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02X", byte);
        shown += escape;
        ++at;
    }
    return shown;
}

} // namespace plim
